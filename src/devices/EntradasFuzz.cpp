#include "devices/EntradasFuzz.h"

#include "core/Settings.h"
#include "db/Query.h"
#include "devices/CodigosLidos.h"
#include "devices/IniFile.h"
#include "devices/SeparadorPacotes.h"
#include "devices/SerialPort.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdlib>

namespace devices {

namespace {

void exige(bool condicao) {
    if (!condicao)
        std::abort();
}

QByteArray bytes(const uint8_t* dados, size_t tamanho) {
    return QByteArray(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
}

}  // namespace

int exercitaCodigos(const uint8_t* dados, size_t tamanho) {
    // Readers hand the station Latin-1 bytes; the operator types anything.
    const QString codigo = QString::fromLatin1(bytes(dados, tamanho));
    if (const auto p = DecodificaEtiquetaPorcionado(codigo)) {
        exige(codigo.size() >= 32 && codigo.startsWith(QLatin1Char('F')));
        exige(p->codigoProduto >= 0 && p->codigoProduto <= 99999999);
        exige(p->pesoBruto >= 0 && p->pesoBruto < 1000 && p->pesoLiquido >= 0 && p->pesoLiquido < 1000);
        exige(p->quantidadePeca >= 0 && p->quantidadePeca <= 999 && p->dataProducao.isValid());
    }
    if (const auto i = DecodificaEtiquetaInterna(codigo)) {
        exige(codigo.size() == 22);
        exige(std::isfinite(i->idItemTabelaPcp) && i->idItemTabelaPcp >= 0 && i->idItemTabelaPcp < 1e10);
        exige(i->codigoProduto >= 0 && i->codigoProduto <= 99999999);
    }
    const EtiquetaOrdem e = DivideEtiquetaOrdem(codigo);
    exige(e.tipo.size() <= 2 && e.ordem.size() <= codigo.size() && e.codigoProduto.size() <= codigo.size());
    if (const auto n = NumeroOrdem(e.ordem))
        exige(std::isfinite(*n));
    return 0;
}

int exercitaPacotes(const uint8_t* dados, size_t tamanho) {
    // First byte: the lengths of the start and stop strings and whether packets keep
    // them; then the two strings; the rest arrives in chunks the next bytes size.
    if (tamanho < 1)
        return 0;
    const int nInicio = dados[0] & 3, nFim = (dados[0] >> 2) & 3;
    const bool inclui = dados[0] & 0x10;
    const int maximo = (dados[0] & 0x20) ? 16 : 8192;
    size_t pos = 1;
    auto pega = [&](int n) {
        const size_t k = std::min<size_t>(size_t(n), tamanho - pos);
        const QString s = QString::fromLatin1(reinterpret_cast<const char*>(dados + pos), qsizetype(k));
        pos += k;
        return s;
    };
    const QString inicio = pega(nInicio), fim = pega(nFim);
    SeparadorPacotes separador(inicio, fim);
    separador.setIncluiDelimitadores(inclui);
    separador.setTamanhoMaximo(maximo);
    const QString resto = QString::fromLatin1(reinterpret_cast<const char*>(dados + pos), qsizetype(tamanho - pos));
    qsizetype entregue = 0;
    for (qsizetype i = 0, k = 0; i < resto.size(); ++k) {
        const qsizetype n = 1 + (k < resto.size() ? resto.at(k).unicode() % 13 : 3);
        const QString pedaco = resto.mid(i, n);
        for (const QString& pacote : separador.alimenta(pedaco)) {
            exige(pacote.size() <= resto.size());
            if (inclui && !inicio.isEmpty() && !fim.isEmpty())
                exige(pacote.startsWith(inicio) && pacote.endsWith(fim));
            entregue += pacote.size();
        }
        exige(separador.buffer().size() <= qMax(maximo, int(pedaco.size())) + inicio.size() + fim.size());
        i += n;
    }
    // Without delimiters in the packets, nothing comes out that was not received.
    if (!inclui)
        exige(entregue <= resto.size());
    return 0;
}

int exercitaIni(const uint8_t* dados, size_t tamanho) {
    IniFile ini{QString()};
    ini.parse(bytes(dados, tamanho));
    // Written and read again, a file reads the same (the station rewrites PORT.INI).
    const QByteArray uma = ini.toBytes();
    IniFile outra{QString()};
    outra.parse(uma);
    exige(outra.toBytes() == uma);
    // The port settings of the first sections (a station keeps one or two ports).
    const QStringList secoes = ini.sectionNames().mid(0, 3);
    for (const QString& secao : secoes) {
        const SerialSettings s = LeSerialSettings(ini, secao, SerialSettings{});
        exige(s.baudRate > 0 && s.dataBits >= 5 && s.dataBits <= 8);
        ini.setValue(secao, QStringLiteral("Port"), s.port);
        exige(ini.value(secao, QStringLiteral("Port")) == s.port.trimmed());
    }
    return 0;
}

int exercitaConfiguracao(const uint8_t* dados, size_t tamanho) {
    // The name looked up is the first line; the file is the rest.
    const QByteArray tudo = bytes(dados, tamanho);
    const qsizetype nl = tudo.indexOf('\n');
    const QString nome = QString::fromUtf8(nl < 0 ? tudo : tudo.left(nl)).trimmed();
    const QByteArray arquivo = nl < 0 ? QByteArray() : tudo.mid(nl + 1);
    if (const auto v = core::valorConfiguracao(arquivo, nome)) {
        exige(!nome.isEmpty() && v->size() <= arquivo.size());
        exige(!v->contains(QLatin1Char('\n')));
    }
    for (const char* fixo : {"KALDO_ROLE_PASSWORD", "KALDO_COM1", "PGHOST"})
        core::valorConfiguracao(arquivo, QLatin1String(fixo));
    return 0;
}

int exercitaParametrosSql(const uint8_t* dados, size_t tamanho) {
    const QString sql = QString::fromUtf8(bytes(dados, tamanho));
    const db::ParsedSql p = db::parseSql(sql);
    // Every marker became one $n, numbered from 1 in order, and each name is a name.
    for (int i = 0; i < p.names.size(); ++i) {
        exige(!p.names.at(i).isEmpty());
        exige(p.text.contains(QByteArray("$") + QByteArray::number(i + 1)));
        for (QChar c : p.names.at(i))
            exige(c.isLetterOrNumber() || c == QLatin1Char('_'));
    }
    // Parsing is stable: the names of a text do not depend on a second parse.
    exige(db::parseSql(sql).names == p.names);
    return 0;
}

}  // namespace devices
