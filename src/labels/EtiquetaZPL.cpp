#include "labels/EtiquetaZPL.h"

#include "labels/ModeloEtiqueta.h"

#include "core/SilentStop.h"
#include "db/Query.h"
#include "db/Services.h"
#include "labels/ArquivoEtiqueta.h"
#include "labels/ImpressoraSaida.h"
#include "labels/MontaCampoLayout.h"
#include "labels/ParametrosEtiqueta.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace labels {

namespace {

constexpr int kFonteAviso = 20;
constexpr int kFonteErroLayout = 9;
const QString kCR = QStringLiteral("\r");

QString textoErro(const std::exception& e) {
    if (auto* l = dynamic_cast<const ErroLayout*>(&e))
        return l->message();
    if (auto* d = dynamic_cast<const db::DbError*>(&e))
        return d->message();
    if (auto* i = dynamic_cast<const ImpressoraErro*>(&e))
        return i->message();
    return QString::fromUtf8(e.what());
}

// Once the primary label is out the box carries it: a failing secondary label
// leaves the box alone.
void desfaz(RenderJob& job, bool secundario, const QString& motivo) {
    if (!secundario)
        job.DesfazGeracao(motivo);
}

// Columns of one record share their name up to the first "_".
QString registroDaColuna(const QString& nome) {
    const qsizetype i = nome.indexOf(QLatin1Char('_'));
    return i < 0 ? nome : nome.left(i);
}

// Blanks and control characters off both ends of a line and of what marks it.
void apara(QString& s, QVector<bool>& marca) {
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= ' ')
        ++b;
    while (e > b && s.at(e - 1).unicode() <= ' ')
        --e;
    s = s.mid(b, e - b);
    marca = marca.mid(b, e - b);
}

// One text line a record of every row, in row order. A value of the data statement is
// data on the label: printer commands in it are escaped (or the label refused, with
// ErroLayout), as in templates; deValor says which columns hold such values.
QStringList linhasDosRegistros(db::Query& q, const QVector<bool>& deValor) {
    const int n = q.fieldCount();
    QStringList registros;
    for (int c = 0; c < n; ++c)
        registros << registroDaColuna(q.field(c).name());
    QString tudo;
    QVector<bool> marcas;
    int linhas = 0;
    auto fecha = [&](QString& linha, QVector<bool>& marca) {
        apara(linha, marca);
        if (linhas++ > 0) {
            tudo += QLatin1Char('\n');
            marcas << false;
        }
        tudo += linha;
        marcas += marca;
    };
    for (q.first(); !q.eof(); q.next()) {
        QString pendente;
        QVector<bool> marca;
        QString anterior = n > 0 ? registros.first() : QString();
        for (int c = 0; c < n; ++c) {
            const QString valor = q.field(c).asString();
            const bool deDados = deValor.value(c, false);
            if (registros.at(c) != anterior) {
                fecha(pendente, marca);
                pendente = valor;
                marca = QVector<bool>(valor.size(), deDados);
                anterior = registros.at(c);
            } else {
                pendente += valor;
                marca += QVector<bool>(valor.size(), deDados);
            }
        }
        fecha(pendente, marca);
    }
    if (linhas == 0)
        return {};
    const ModeloPreenchido protegido = ProtegeValores(tudo, marcas);
    if (protegido.recusa)
        throw ErroLayout(*protegido.recusa);
    return protegido.texto.split(QLatin1Char('\n'));
}

// Every value of every row, as it is; "UNICODE" columns decoded from hexadecimal UTF-16LE.
QString textoUnicode(db::Query& q) {
    QString texto;
    const int n = q.fieldCount();
    for (q.first(); !q.eof(); q.next()) {
        for (int c = 0; c < n; ++c) {
            const db::Field f = q.field(c);
            texto += f.name().contains(QLatin1String("UNICODE")) ? db::HexParaUnicode(f.asString()) : f.asString();
        }
    }
    return texto;
}

// Messages of one rendering, shown in order once the box has been dealt with.
class Avisos {
public:
    void add(const QString& texto, int fonte) { m_itens.push_back({texto, fonte}); }
    void mostra(RenderJob& job) {
        for (const auto& [texto, fonte] : m_itens)
            job.MostraMensagem(texto, fonte, true);
        m_itens.clear();
    }

private:
    std::vector<std::pair<QString, int>> m_itens;
};

CampoLayout campoDe(const db::Query& q) {
    CampoLayout c;
    c.ordemRegistro = q.fieldByName(QStringLiteral("ORDEM_REGISTRO")).asString();
    c.tipo = q.fieldByName(QStringLiteral("TIPO")).asString();
    c.conteudo = q.fieldByName(QStringLiteral("CONTEUDO")).asString();
    c.formato = q.fieldByName(QStringLiteral("FORMATO")).asString();
    c.tamanho = q.fieldByName(QStringLiteral("TAMANHO")).asString();
    const db::Field elimina = q.fieldByName(QStringLiteral("ELIMINA_ESPACO_VAZIO"));
    c.eliminaEspacoVazio = !elimina.isNull() && elimina.asFloat() == 1;
    const db::Field fixo = q.fieldByName(QStringLiteral("FIXO"));
    c.fixo = !fixo.isNull() && fixo.asFloat() == 1;
    return c;
}

}  // namespace

struct EtiquetaZPL::Cabecalho {
    double id = 0;
    QString idTexto;    // the id asked for, in messages
    QString idLayout;   // ID_LAYOUT_EXP as the header gives it
    QString descricao;
    QString sql;
    bool ativo = false;
    bool modelo = false;
};

bool EtiquetaZPL::ImprimirLayout(RenderJob& job, bool secundario) {
    const TEtiqueta& e = job.etiqueta();
    Cabecalho cab;
    cab.id = e.idLayoutImpressao;
    if (secundario) {
        if (std::trunc(e.idLayoutImpressaoSecundaria) < 1)
            return true;
        cab.id = e.idLayoutImpressaoSecundaria;
    }
    cab.idTexto = textoId(cab.id);

    db::Query q(job.dataBaseNameThread());
    q.setSql(QStringList{
        QStringLiteral("SELECT /*PRG #8214*/ L.ID_LAYOUT_EXP, L.DESCRICAO, L.PREFIXO, L.EXTENSAO, L.TIPO, L.ID_IDIOMA,"),
        QStringLiteral("       L.SQL, L.ATIVO, NVL(L.NOVO_LAYOUT, 0) NOVO_LAYOUT"),
        QStringLiteral("  FROM KALDO_VEN.LAYOUT_EXP L"),
        QStringLiteral(" WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT"),
    });
    q.paramByName(QStringLiteral("ID_LAYOUT")).setAsFloat(cab.id);
    q.open();
    if (q.isEmpty()) {
        const QString msg = QStringLiteral("Verifique a existência do Layout Informado(") + cab.idTexto + QStringLiteral(")!");
        // The box was recorded for this label: it must not stay without one, not even
        // while the operator reads the message.
        desfaz(job, secundario, QStringLiteral("03-") + msg);
        job.MostraMensagem(msg, kFonteAviso, true);
        core::silentStop();
    }
    cab.idLayout = q.fieldByName(QStringLiteral("ID_LAYOUT_EXP")).asString();
    cab.descricao = q.fieldByName(QStringLiteral("DESCRICAO")).asString();
    cab.sql = q.fieldByName(QStringLiteral("SQL")).asString();
    const db::Field ativo = q.fieldByName(QStringLiteral("ATIVO"));
    cab.ativo = !ativo.isNull() && ativo.asFloat() != 0;
    cab.modelo = q.fieldByName(QStringLiteral("NOVO_LAYOUT")).asFloat() == 1;

    return cab.modelo ? imprimeModelo(job, cab, secundario) : imprimeCampos(job, cab, secundario);
}

bool EtiquetaZPL::imprimeCampos(RenderJob& job, const Cabecalho& cab, bool secundario) {
    const TEtiqueta& e = job.etiqueta();
    const QString base = job.dataBaseNameThread();
    std::optional<ArquivoEtiqueta> arquivo;
    bool resultado = false;
    bool porArquivo = false;
    // Messages wait until the box is undone: an operator reading one must never keep
    // an unprinted box counted anywhere.
    Avisos avisos;
    try {
        arquivo = ArquivoEtiqueta::reserva(e.numeroCaixa, relogio);
        if (!cab.ativo) {
            avisos.add(QStringLiteral("O Layout Informado(") + cab.idTexto +
                           QStringLiteral(") encontra-se inativo! Por favor, verifique!"),
                       kFonteAviso);
            throw ErroLayout(QStringLiteral("Operation aborted"));
        }

        ParametrosLayout parametros(e, TipoLayout::Campos, base);
        db::Query dados(base);
        dados.setSql(cab.sql);
        parametros.vincula(dados);
        dados.open();

        db::Query campos(base);
        campos.setSql(QStringList{
            QStringLiteral("SELECT /*PRG #8214*/ r.ordem ORDEM_REGISTRO, l.ID_LAYOUT_EXP_CAMPO, l.ID_LAYOUT_EXP_REGISTRO,"),
            QStringLiteral("       l.ORDEM, l.TIPO, l.FORMATO, l.TAMANHO, l.CONTEUDO, l.NOME, l.ELIMINA_ESPACO_VAZIO, r.FIXO"),
            QStringLiteral("  FROM KALDO_VEN.LAYOUT_EXP_CAMPO l"),
            QStringLiteral("  JOIN KALDO_VEN.LAYOUT_EXP_REGISTRO r ON r.id_layout_exp_registro = l.id_layout_exp_registro"),
            QStringLiteral(" WHERE r.id_layout_exp = :id_layout_exp"),
            QStringLiteral(" ORDER BY r.ordem, l.ordem"),
        });
        campos.paramByName(QStringLiteral("id_layout_exp")).setAsFloat(cab.idLayout.toDouble());
        campos.open();
        SqlLayout gerado(dados);
        for (campos.first(); !campos.eof(); campos.next()) {
            const CampoLayout campo = campoDe(campos);
            gerado.MontaCampoLayout(campo);
            if (campo.unicode())
                job.setImpressaodll(true);
        }

        db::Query etiqueta(base);
        etiqueta.setSql(gerado.texto(cab.sql));
        parametros.vincula(etiqueta);
        etiqueta.open();

        // A label with nothing to print is no label: refused like one without data.
        QStringList linhas;
        QString texto;
        bool vazia = etiqueta.isEmpty();
        if (!vazia && !gerado.unicode()) {
            linhas = linhasDosRegistros(etiqueta, gerado.colunasDeValor());
            vazia = linhas.join(QString()).trimmed().isEmpty();
        } else if (!vazia) {
            texto = textoUnicode(etiqueta);
            vazia = texto.trimmed().isEmpty();
        }
        if (vazia) {
            const QString msg = mensagemSemDados(cab.idTexto, etiqueta);
            desfaz(job, secundario, QStringLiteral("02-") + msg);
            avisos.add(msg, kFonteAviso);
        } else if (!gerado.unicode()) {
            arquivo->grava(linhas);
            porArquivo = true;
        } else {
            try {
                EnviaTextoImpressora(texto, e.portaImpressora);
                resultado = true;
            } catch (const ImpressoraErro& erro) {
                // Silence here would keep a box whose label never came out.
                desfaz(job, secundario, erro.falha().motivo());
                avisos.add(erro.message(), kFonteAviso);
            }
        }
    } catch (const std::exception& erro) {
        porArquivo = false;
        const QString msg = QStringLiteral("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !") + kCR +
                            cab.idLayout + QStringLiteral(" - ") + cab.descricao + QStringLiteral("!") + kCR + kCR +
                            textoErro(erro);
        desfaz(job, secundario, QStringLiteral("03-") + msg);
        avisos.add(msg, kFonteErroLayout);
    }

    if (cab.id != 0)
        registraUsoLayout(base, cab.id);
    if (porArquivo) {
        bool disparaSomErro = false;
        FalhaImpressao falha;
        resultado = EnviaArquivoPorta(arquivo->caminho(), e.portaImpressora, disparaSomErro,
                                      [&avisos](const QString& texto, int fonte, bool) { avisos.add(texto, fonte); },
                                      &falha);
        if (!resultado)
            desfaz(job, secundario, falha.motivo());
    }
    if (arquivo)
        arquivo->remove();
    job.setImpressaodll(false);
    avisos.mostra(job);
    return resultado;
}

bool EtiquetaZPL::imprimeModelo(RenderJob& job, const Cabecalho& cab, bool secundario) {
    const TEtiqueta& e = job.etiqueta();
    try {
        db::Query sql(job.dataBaseNameThread());
        sql.setSql(cab.sql);
        ParametrosLayout parametros(e, TipoLayout::Modelo, job.dataBaseNameThread());
        const TParametrosEtiquetaList lista = parametros.lista(sql.paramNames());
        return lista.ImprimirModeloZPL(e.portaImpressora, cab.id);
    } catch (const LayoutSemDados& erro) {
        desfaz(job, secundario, QStringLiteral("02-") + erro.message());
        job.MostraMensagem(erro.message(), kFonteAviso, true);
    } catch (const ImpressoraErro& erro) {
        // A printer that is off must not leave a recorded box without its label.
        desfaz(job, secundario, erro.falha().motivo());
        job.MostraMensagem(erro.message(), kFonteAviso, true);
    } catch (const std::exception& erro) {
        const QString msg = textoErro(erro);
        desfaz(job, secundario, QStringLiteral("03-") + msg);
        job.MostraMensagem(msg, kFonteAviso, true);
    }
    return false;
}

}  // namespace labels
