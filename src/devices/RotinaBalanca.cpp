/*
 * Turns the text a scale sends, over serial, network or a file, into weight readings and decides
 * when a weighing may be confirmed. configurar must run first, since despacha picks the decoding
 * routine from the configured type and model. Serial packets enter through
 * ComDataPacketBalancaPacket, network bytes through ssClientBalancaRead and weight files through
 * Timer2Timer. The routines share estado_: the kept readings that the brand and file routines
 * compare, and Nova_Pesagem, which an automatic confirmation of a live reading switches off until
 * a later reading arms it again. Results go back to the caller as ResultadoLeitura values to show
 * or act on.
 */
#include "devices/RotinaBalanca.h"

#include "devices/ArquivoBalanca.h"

#include <cmath>
#include <exception>

namespace devices {

namespace {


// 1-based position of a text in another, 0 when absent; an empty text is never found.
qint64 posicao(const QString& oque, const QString& onde) {
    // indexOf gives 0 for an empty text, which would come out as position 1; an unset stability
    // character would then be found in every packet.
    if (oque.isEmpty())
        return 0;
    return onde.indexOf(oque) + 1;
}

QChar caractere(int codigo) { return QChar(char16_t(codigo & 0xFFFF)); }

// Start or end string of a packet: the character with the code, none for 0.
QString delimitador(int codigo) { return codigo == 0 ? QString() : QString(caractere(codigo)); }

double escala(double v, int decimais) { return v / std::pow(10.0, decimais); }

const QString kErroGenerica = QStringLiteral("Erro na Rotina de Pesagem Genérica. Erro:");

// Weight field of a Digitron packet: its digits, with points, commas and blanks
// between them dropped. A minus sign makes the reading negative (never a weight to
// confirm); any other character makes the field unreadable, so noise or an error
// code is never read as a weight.
bool campoDigitron(const QString& campo, double& valor) {
    static const QString separadores = QStringLiteral(" .,");
    bool negativo = false;
    for (QChar c : campo) {
        if (c == QLatin1Char('-'))
            negativo = true;
        else if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && !separadores.contains(c))
            return false;
    }
    // The field's own decimal point has no say: "012.50" becomes 1250, and the caller's division
    // by NumeroDecimais puts the point back. With 2 decimals the reading is 12.5.
    const QString digitos = SomenteDigitos(campo);
    double v;
    if (digitos.isEmpty() || !TextoParaReal(digitos, v))
        return false;
    valor = negativo ? -v : v;
    return true;
}

}  // namespace

TipoLeitura ConfiguracaoBalanca::leitura() const {
    // The generic type wins over any brand name. The brand is compared trimmed and in upper case,
    // while "G" must match exactly; an unknown brand gives Nenhuma and despacha then returns an
    // empty result.
    if (TipoRotinaBalanca == QLatin1String("G"))
        return TipoLeitura::Generica;
    const QString modelo = Balanca.trimmed().toUpper();
    if (modelo == QLatin1String("LIDER"))
        return TipoLeitura::Lider;
    if (modelo == QLatin1String("TOLEDO"))
        return TipoLeitura::Toledo;
    if (modelo == QLatin1String("LIBRATEK"))
        return TipoLeitura::LibraTek;
    if (modelo == QLatin1String("DIGITRON"))
        return TipoLeitura::Digitron;
    return TipoLeitura::Nenhuma;
}

RotinaBalanca::RotinaBalanca(Relogio relogio) : relogio_(std::move(relogio)) {
    separadorRede_.setTamanhoMaximo(TBalanca::TamanhoMaximoBufferRede);
}

QDateTime RotinaBalanca::agora() const {
    return relogio_ ? relogio_() : QDateTime::currentDateTime();
}

void RotinaBalanca::configurar(const ConfiguracaoBalanca& cfg) {
    cfg_ = cfg;
    // Every routine: a generic scale's layout must never read a brand scale's packets.
    ConfiguraObjBalanca();
    separadorRede_.setInicio(delimitador(cfg_.CaracterInicio));
    separadorRede_.setFim(delimitador(cfg_.CaracterFim));
    // A frame held under the previous settings would be decoded with the new layout if it stayed.
    pendente_.reset();
}

void RotinaBalanca::ConfiguraObjBalanca() {
    balanca_.setPosicaoCaracterEstabilizacao(cfg_.PosicoesInicioEstab);
    balanca_.setCaracterPesoEstavel(cfg_.CaracterEstab);
    balanca_.setPosicaoInicioPeso(cfg_.PosicoesInicioPeso);
    balanca_.setTamanhoPeso(cfg_.TamanhoString);
    balanca_.setCasasDecimaisPeso(cfg_.NumeroDecimais);
    balanca_.setUtilizaEstabilizacaoBalanca(cfg_.UtilizaEstabilizacaoBalanca);
    balanca_.setQuantidadeVerificacoesPeso(cfg_.QuantidadeVerificacaoPeso);
    balanca_.setUtilizaProtocoloPrt1(cfg_.protocoloBalancaPrix == 1);
    balanca_.setTamanhoBuffer(cfg_.TamanhoBuffer);
    balanca_.setCaracterInicioString(cfg_.CaracterInicio);
}

void RotinaBalanca::exibe(ResultadoLeitura& r, double leitura, const ContextoPesagem& ctx,
                          int minInteiros) const {
    const TaraPesagem& t = ctx.tara;
    r.exibePeso = true;
    r.leitura = leitura;
    // With the packaging flag on, gross is the net weight plus taraAgregada. A reading of 20.5
    // with p_tara 0.5 and taraAgregada 0.3 shows 20.3 gross and 20.0 net; with the flag off it
    // shows 20.5 and 20.0.
    r.pesoBruto = t.vUtilizaEmbalagemPlastica == 1 ? leitura - t.p_tara + t.taraAgregada : leitura;
    r.pesoLiquido = leitura - t.p_tara;
    r.textoBruto = FormataPeso(r.pesoBruto, minInteiros);
    r.textoLiquido = FormataPeso(r.pesoLiquido, minInteiros);
}

// A confirmed box must leave the scale (zero, or a weight below the product's limit)
// before the next one may be confirmed.
void RotinaBalanca::rearma(double leitura, const ContextoPesagem& ctx) {
    // The limit counts only while validaPesoMinimoMaximo is on: with a limit of 5, a reading of 3
    // arms the next weighing, and with the flag off only an exact 0 does.
    if (!estado_.Nova_Pesagem
        && (leitura == 0 || (ctx.limite_peso > leitura && ctx.validaPesoMinimoMaximo)))
        estado_.Nova_Pesagem = true;
}

// Callers pass 1, 2, 3 so that the placeholders differ from each other and fail an equality test
// among themselves. npeso4 is not touched here, so LeituraLider resets it on its own.
void RotinaBalanca::zeraLeituras(double v1, double v2, double v3) {
    estado_.nPeso1 = v1;
    estado_.nPeso2 = v2;
    estado_.nPeso3 = v3;
}

ResultadoLeitura RotinaBalanca::despacha(const QString& quadro, const ContextoPesagem& ctx) {
    switch (cfg_.leitura()) {
    case TipoLeitura::Generica: return LeituraGenerica(quadro, ctx);
    case TipoLeitura::Lider: return LeituraLider(quadro, ctx);
    case TipoLeitura::Toledo: return LeituraToledo(quadro, ctx);
    case TipoLeitura::LibraTek: return LeituraLibraTek(quadro, ctx);
    case TipoLeitura::Digitron: return LeituraDigitron(quadro, ctx);
    case TipoLeitura::Nenhuma: break;
    }
    return {};
}

ResultadoLeitura RotinaBalanca::ComDataPacketBalancaPacket(const QString& pacote, const ContextoPesagem& ctx) {
    if (ctx.pesoPadrao || ctx.arquivoBalanca)
        return {};
    ResultadoLeitura r = despacha(pacote, ctx);
    // A request-driven scale answers only when asked: its answer is confirmed at
    // once, but only when it carried a weight (never the previous box's reading).
    if (cfg_.protocoloBalancaPrix == 1 && r.lida)
        r.confirmarPedido = true;
    return r;
}

QStringList RotinaBalanca::quadrosRede(const QByteArray& dados, const ContextoPesagem& ctx) {
    if (ctx.pesoPadrao || ctx.arquivoBalanca)
        return {};
    balanca_.setUltimaLeituraBalanca(agora());
    // Latin-1 turns each byte into exactly one character, so the fixed positions in the settings
    // still hold; a multi-byte decoding could shift them.
    const QString texto = QString::fromLatin1(dados);
    if (cfg_.leitura() != TipoLeitura::Generica)
        return separadorRede_.alimenta(texto);
    QStringList quadros;
    for (const QString& q : balanca_.quadrosRede(texto))
        if (!q.trimmed().isEmpty())
            quadros << q;
    return quadros;
}

ResultadoLeitura RotinaBalanca::LeituraRede(const QString& quadro, const ContextoPesagem& ctx) {
    if (ctx.pesoPadrao || ctx.arquivoBalanca)
        return {};
    return despacha(quadro, ctx);
}

QList<ResultadoLeitura> RotinaBalanca::ssClientBalancaRead(const QByteArray& dados, const ContextoPesagem& ctx) {
    // One block may hold several frames, read in order against the same context. A generic scale
    // with a TempoEspera may hold the later ones, and then only the last survives in pendente_.
    QList<ResultadoLeitura> r;
    for (const QString& q : quadrosRede(dados, ctx))
        r << LeituraRede(q, ctx);
    return r;
}

ResultadoLeitura RotinaBalanca::LeituraPendente(const ContextoPesagem& ctx) {
    if (!pendente_)
        return {};
    // Copied out before the reset, as LeituraGenerica takes a reference and itself resets or
    // refills pendente_. If the wait is not over yet, it holds the frame again and returns the
    // remaining time.
    const QString f = *pendente_;
    pendente_.reset();
    return LeituraGenerica(f, ctx);
}

ResultadoLeitura RotinaBalanca::LeituraGenerica(const QString& f, const ContextoPesagem& ctx) {
    ResultadoLeitura r;
    if (!estado_.pesagemAtiva)
        return r;
    try {
        // The scale is read at most once per TempoEspera, without blocking: a frame
        // arriving sooner is held, the newest replacing an older one, and read when
        // the wait ends, so a scale that sends only on change still shows its last
        // frame. A request-driven scale answers once per request: never held.
        const QDateTime t = agora();
        // The test t >= ultimaGenerica_ covers a clock that was set back: the difference would be
        // negative, always below TempoEspera, and frames would be held until the clock caught up.
        if (cfg_.TempoEspera > 0 && cfg_.protocoloBalancaPrix != 1 && ultimaGenerica_.isValid()
            && t >= ultimaGenerica_ && ultimaGenerica_.msecsTo(t) < cfg_.TempoEspera) {
            pendente_ = f;
            // With TempoEspera 500 and the last read 200 ms ago the caller gets 300, the time
            // after which LeituraPendente can read the held frame.
            r.esperaMs = int(qMax<qint64>(1, cfg_.TempoEspera - ultimaGenerica_.msecsTo(t)));
            return r;
        }
        pendente_.reset();
        ultimaGenerica_ = t;

        balanca_.processarString(f);
        r.lida = balanca_.StringProcessada() && balanca_.PesoLido();
        // A frame the decoder could not read tells nothing new: the screen stays as
        // it was, nothing is armed or confirmed.
        if (!r.lida)
            return r;
        const double w = balanca_.Peso();
        const double liquido = w - ctx.tara.p_tara;
        estado_.Peso_Gravar = liquido;
        exibe(r, w, ctx);
        if (balanca_.PesoEstavel()) {
            if (w <= 0)
                return r;
            if (estado_.Nova_Pesagem && (liquido > 0 || !ctx.validaPesoMinimoMaximo)) {
                r.confirmacao = true;
                if (ctx.pesagemAutomatica) {
                    // Disarmed at once, because the same box goes on sending stable frames and
                    // each of them would confirm it again.
                    estado_.Nova_Pesagem = false;
                    r.confirmaPesagemEstavel = true;
                }
            } else {
                r.confirmacao = false;
            }
        } else {
            r.confirmacao = false;
            // An unstable reading arms the next weighing when it is zero, at or under the limit,
            // or taken with no product open. Unlike in rearma, the limit applies whatever
            // validaPesoMinimoMaximo says.
            if (!estado_.Nova_Pesagem && (w == 0 || !ctx.produtoAberto || ctx.limite_peso >= w))
                estado_.Nova_Pesagem = true;
        }
    } catch (const std::exception& e) {
        r = ResultadoLeitura{};
        r.erro = kErroGenerica + QString::fromLocal8Bit(e.what());
    }
    return r;
}

ResultadoLeitura RotinaBalanca::LeituraLider(const QString& f, const ContextoPesagem& ctx) {
    ResultadoLeitura r;
    if (!estado_.pesagemAtiva)
        return r;
    EstadoPesagem& e = estado_;
    e.Linha = f;
    const QString conteudo = RetornaValor(caractere(cfg_.CaracterInicio), caractere(cfg_.CaracterFim), f);
    // The last character of the content is the status and the rest is the number, used as written
    // without NumeroDecimais: "012.50A" gives status "A" and 12.5.
    const QString status = conteudo.right(1);
    const QString numero = conteudo.left(conteudo.size() - 1).trimmed();
    double p;
    if (numero.isEmpty() || !TextoParaReal(numero, p))
        return r;
    r.lida = true;

    exibe(r, p, ctx, 3);
    e.Peso_Gravar = p - ctx.tara.p_tara;
    rearma(p, ctx);

    if (ctx.produtoAberto && status != cfg_.CaracterOsc) {
        // Since the switch went on, a box still lying on the scale reads as zero
        // until the scale has shown a weight within the product's limit.
        if (e.ligou == 1) {
            // p becomes 0 for the stability test only; the display and Peso_Gravar already took
            // the real reading. With a limit of 5, a box of 12 counts as 0 until a reading of 5 or
            // less clears ligou.
            if (ctx.limite_peso >= p)
                e.ligou = 0;
            else
                p = 0;
        }
        if (ctx.limite_peso > p && ctx.validaPesoMinimoMaximo) {
            r.confirmacao = false;
            e.contador1 = 0;
            zeraLeituras(1, 2, 3);
            e.npeso4 = 4;
        } else {
            // The four slots are filled in turn and so hold the last four readings. From a reset,
            // 12.5 must come four times before the test below succeeds: after three, npeso4 is
            // still 4.
            ++e.contador1;
            switch (e.contador1) {
            case 1: e.nPeso1 = p; break;
            case 2: e.nPeso2 = p; break;
            case 3: e.nPeso3 = p; break;
            default: e.npeso4 = p; e.contador1 = 0; break;
            }
        }
        if (e.Nova_Pesagem && e.nPeso1 > 0 && e.nPeso1 == e.nPeso2 && e.nPeso2 == e.nPeso3
            && e.nPeso3 == e.npeso4) {
            r.confirmacao = true;
            if (ctx.pesagemAutomatica) {
                e.Nova_Pesagem = false;
                r.confirmaPesagemEstavel = true;
            }
        } else {
            r.confirmacao = false;
        }
    } else {
        r.confirmacao = false;
    }
    e.Linha.clear();
    return r;
}

// Kept readings of Toledo, LibraTek and Digitron: two equal readings in a row.
void RotinaBalanca::confirmacaoToledo(ResultadoLeitura& r, double leitura, const ContextoPesagem& ctx) {
    EstadoPesagem& e = estado_;
    // contador2 alternates between 1 and 0, so the two slots hold the last two readings. After a
    // reset, 12.5 gives (12.5, 2) and does not confirm; a second 12.5 gives (12.5, 12.5) and can.
    ++e.contador2;
    if (e.contador2 == 1) {
        e.nPeso1 = leitura;
    } else {
        e.nPeso2 = leitura;
        e.contador2 = 0;
    }
    const double liquido = leitura - ctx.tara.p_tara;
    if (e.Nova_Pesagem && !(liquido <= 1 && ctx.validaPesoMinimoMaximo) && e.nPeso1 > 0 && e.nPeso1 == e.nPeso2) {
        r.confirmacao = true;
        if (ctx.pesagemAutomatica) {
            e.Nova_Pesagem = false;
            r.confirmaPesagemEstavel = true;
        }
    } else {
        r.confirmacao = false;
    }
}

// Brand routines read only while weighing is on; with no product shown the kept
// readings are cleared.
bool RotinaBalanca::prontaParaLer(const ContextoPesagem& ctx) {
    if (!estado_.pesagemAtiva)
        return false;
    if (!ctx.produtoExibido) {
        zeraLeituras(0, 0, 0);
        return false;
    }
    return true;
}

// An empty scale, or a weight under the product's limit, starts a new weighing.
void RotinaBalanca::reiniciaSeVazia(double leitura, const ContextoPesagem& ctx) {
    if (leitura == 0 || (leitura < ctx.limite_peso && ctx.validaPesoMinimoMaximo)) {
        estado_.Nova_Pesagem = true;
        estado_.contador2 = 0;
        zeraLeituras(1, 2, 3);
    }
}

ResultadoLeitura RotinaBalanca::LeituraToledo(const QString& f, const ContextoPesagem& ctx) {
    ResultadoLeitura r;
    if (!prontaParaLer(ctx))
        return r;
    EstadoPesagem& e = estado_;
    const qint64 a = f.indexOf(caractere(cfg_.CaracterInicio)) + 1;
    const qint64 b = f.indexOf(caractere(cfg_.CaracterFim)) + 1;
    // Positions count from 1, so a missing end character gives b = 0 and an empty Linha. The
    // character after the start is skipped: with a = 1 and b = 12 the copy begins at 3 and takes
    // 9.
    e.Linha = b > a ? copia(f, a + 2, b - a - 2) : QString();

    double v;
    if (const qint64 c = posicao(cfg_.CaracterOsc, e.Linha); c > 0) {
        r.confirmacao = false;
        // The six characters begin two places after the marker and hold a whole number: "012345"
        // with NumeroDecimais 2 is 123.45.
        if (TextoParaReal(copia(e.Linha, c + 2, 6).trimmed(), v)) {
            const double leitura = escala(v, cfg_.NumeroDecimais);
            r.lida = true;
            e.Peso_Gravar = leitura - ctx.tara.p_tara;
            exibe(r, leitura, ctx);
            rearma(leitura, ctx);
        }
    }

    if (const qint64 d = posicao(cfg_.CaracterEstab, e.Linha); !e.Linha.isEmpty() && d > 0) {
        const QString campo = copia(e.Linha, d + 2, 6);
        if (TextoParaReal(campo.trimmed(), v)) {
            const double leitura = escala(v, cfg_.NumeroDecimais);
            r.lida = true;
            // Must run before the confirmation, since it clears the slots that confirmacaoToledo
            // is about to fill.
            reiniciaSeVazia(leitura, ctx);
            // A field cut short can still convert, but to a wrong number: "0123" of "012345" would
            // read 123. Only a full field is shown or confirmed.
            if (campo.size() == 6) {
                e.Peso_Gravar = leitura - ctx.tara.p_tara;
                exibe(r, leitura, ctx);
                if (leitura > 0)
                    confirmacaoToledo(r, leitura, ctx);
                else
                    r.confirmacao = false;  // an empty scale or a negative reading is no weight to confirm
            }
        }
    }
    e.Linha.clear();
    return r;
}

ResultadoLeitura RotinaBalanca::LeituraLibraTek(const QString& f, const ContextoPesagem& ctx) {
    ResultadoLeitura r;
    if (!prontaParaLer(ctx))
        return r;
    EstadoPesagem& e = estado_;
    const qint64 a = f.indexOf(caractere(cfg_.CaracterInicio)) + 1;
    const qint64 b = f.indexOf(caractere(cfg_.CaracterFim)) + 1;
    // With a = 1 and b = 27 this takes 25 characters from position 2, the only length accepted
    // below.
    e.Linha = b > a ? copia(f, a + 1, b - 2) : QString();

    double c;
    // The weight is the last seven of the 25 characters, 19 to 25, and is used as written, without
    // NumeroDecimais.
    if (e.Linha.size() == 25 && posicao(cfg_.CaracterEstab, e.Linha) > 0
        && TextoParaReal(copia(e.Linha, 19, 7).trimmed(), c)) {
        r.lida = true;
        reiniciaSeVazia(c, ctx);
        e.Peso_Gravar = c - ctx.tara.p_tara;
        exibe(r, c, ctx);
        if (c <= 0)
            r.confirmacao = false;
        else
            confirmacaoToledo(r, c, ctx);
    }
    e.Linha.clear();
    return r;
}

ResultadoLeitura RotinaBalanca::LeituraDigitron(const QString& f, const ContextoPesagem& ctx) {
    ResultadoLeitura r;
    if (!prontaParaLer(ctx))
        return r;
    EstadoPesagem& e = estado_;
    const qint64 a = f.indexOf(caractere(cfg_.CaracterInicio)) + 1;
    const qint64 b = f.indexOf(caractere(cfg_.CaracterFim)) + 1;
    // The copy keeps the start character, so that one is position 1 when PosicoesInicioEstab and
    // PosicoesInicioPeso are counted. Linha must outlive this call, which is why it is not cleared
    // at the end as in the other brand routines.
    if (b > a)
        e.Linha = copia(f, a, b - 1);  // a packet without its delimiters repeats the last one

    const QString status = copia(e.Linha, cfg_.PosicoesInicioEstab, 1);
    const QString campo = copia(e.Linha, cfg_.PosicoesInicioPeso, cfg_.TamanhoString);
    double v;
    const bool converte = campoDigitron(campo, v);
    const double leitura = converte ? escala(v, cfg_.NumeroDecimais) : 0;

    if (status != cfg_.CaracterEstab) {
        r.confirmacao = false;
        if (converte) {
            r.lida = true;
            e.Peso_Gravar = leitura - ctx.tara.p_tara;
            exibe(r, leitura, ctx);
            rearma(leitura, ctx);
        }
    }
    if (!e.Linha.isEmpty() && posicao(cfg_.CaracterEstab, e.Linha) > 0 && converte) {
        r.lida = true;
        reiniciaSeVazia(leitura, ctx);
        if (campo.size() == cfg_.TamanhoString) {
            e.Peso_Gravar = leitura - ctx.tara.p_tara;
            exibe(r, leitura, ctx);
            if (leitura > 0)
                confirmacaoToledo(r, leitura, ctx);
            else
                r.confirmacao = false;
        }
    }
    return r;
}

bool RotinaBalanca::leituraArquivo(const QString& linha, const ContextoPesagem& ctx, ResultadoLeitura& r,
                                   bool& apagar) {
    EstadoPesagem& e = estado_;
    apagar = false;
    const QString modelo = cfg_.Balanca.trimmed().toUpper();
    double v;
    if (modelo == QLatin1String("TOLEDO")) {
        // Six characters from position 4, in tenths when v_origem is "T" and otherwise in
        // hundredths: "012345" is 1234.5 or 123.45.
        if (!TextoParaReal(copia(linha, 4, 6), v))
            return false;
        e.nPeso = v / (ctx.v_origem == QLatin1String("T") ? 10.0 : 100.0);
    } else if (modelo == QLatin1String("LIDER") || modelo == QLatin1String("DIGITRON")) {
        if (!TextoParaReal(copia(linha, 1, 8), v))
            return false;
        e.nPeso = v;
    }
    // apagar is still false here, so the file stays in place and can be read again once a product
    // is open.
    if (!ctx.produtoAberto)
        return true;
    r.lida = true;

    if (e.ligou == 1) {
        if (ctx.limite_peso >= e.nPeso)
            e.ligou = 0;
        else
            e.nPeso = 0;
    }
    if (ctx.limite_peso > e.nPeso && ctx.validaPesoMinimoMaximo) {
        r.confirmacao = false;
        e.contador = 0;
        zeraLeituras(1, 2, 3);
    } else {
        ++e.contador;
        // After Liga, three accepted readings of 10 give the slots (10, 2, 3), (10, 10, 3) and
        // (10, 10, 10); the comparison of the first and third further down succeeds on the last of
        // them.
        switch (e.contador) {
        case 1: e.nPeso1 = e.nPeso; break;
        case 2: e.nPeso2 = e.nPeso; break;
        default: e.nPeso3 = e.nPeso; e.contador = 0; break;
        }
    }

    // ctx is const, so a refreshed tare goes into a copy. When Atualiza_Tara is not set, the tare
    // already in ctx is used.
    ContextoPesagem comTara = ctx;
    if (ctx.Atualiza_Tara)
        comTara.tara = ctx.Atualiza_Tara();
    // The net weight uses the tare as shown, rounded to grams.
    double taraExibida = 0;
    if (!TextoParaReal(FormataPeso(comTara.tara.p_tara), taraExibida))
        taraExibida = 0;
    exibe(r, e.nPeso, comTara);
    // Replaces the net weight exibe computed. With p_tara 0.2504 shown as 0.250, a reading of 10
    // gives 9.75 and not 9.7496. A negative reading counts as 0.
    const double liquido = (e.nPeso > 0 ? e.nPeso : 0) - taraExibida;
    r.pesoLiquido = liquido;
    r.textoLiquido = FormataPeso(liquido);
    e.Peso_Gravar = liquido;

    if (e.nPeso1 == e.nPeso3) {
        r.confirmacao = true;
        r.confirmaPesagemEstavel = true;
    } else {
        r.confirmacao = false;
    }
    apagar = true;
    return true;
}

ResultadoLeitura RotinaBalanca::Timer2Timer(const QString& caminhoArquivo, const ContextoPesagem& ctx) {
    ResultadoLeitura r;
    const ArquivoBalanca arquivo(caminhoArquivo);
    if (!ctx.produtoInformado || !arquivo.existe())
        return r;
    bool apagar = false;
    bool ok = false;
    try {
        const std::optional<QString> linha = arquivo.primeiraLinha();
        ok = linha && leituraArquivo(*linha, ctx, r, apagar);
    } catch (...) {
        // Includes the silent stop after a negative tare: the operator was told.
        ok = false;
    }
    if (!ok) {
        // A file that cannot be read is dropped without a message.
        arquivo.apaga(3);
        return ResultadoLeitura{};
    }
    // Each file stands for one reading; left in place, it would be counted again on the next call
    // and look like a steady weight.
    if (apagar)
        arquivo.apaga();
    return r;
}

ResultadoLeitura RotinaBalanca::Liga(const QString& caminhoArquivo) {
    estado_.ligou = 1;
    estado_.contador = 0;
    zeraLeituras(1, 2, 3);
    ResultadoLeitura r;
    r.confirmacao = false;
    // A file left from before the switch-on would otherwise be taken as the first reading.
    if (!caminhoArquivo.isEmpty())
        ArquivoBalanca(caminhoArquivo).apaga();
    return r;
}

}  // namespace devices
