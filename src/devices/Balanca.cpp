/*
 * Turns the text a scale sends into a weight and a stability flag. Network text gathers in
 * FStringSerial, where proximoQuadro cuts out frames of fixed length; the caller hands each frame
 * to processarString, which picks the field layout, extracts the number and judges stability. The
 * extracting methods report success through FPesoLido, because their return value on failure is
 * merely the previous reading. Previous weight, repetition counters and weighing number pass from
 * frame to frame, so one object must get the frames of one scale in order of arrival.
 */
#include "devices/Balanca.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace devices {

namespace {


QString semQuebras(QString s) {
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    return s;
}

void removePrimeiro(QString& s, QChar c) {
    const qsizetype i = s.indexOf(c);
    if (i >= 0)
        s.remove(i, 1);
}

bool ehDigito(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// A numeric field is valid when, after its first "," and first "." went, it holds
// only digits, blanks and at most one further point.
bool campoNumericoValido(const QString& campo) {
    QString semPontoNemBrancos = campo;
    removePrimeiro(semPontoNemBrancos, QLatin1Char('.'));
    semPontoNemBrancos.remove(QLatin1Char(' '));
    // A sign or letter fails because only the right side still holds it. Blanks between digits
    // pass here: "1 2" is refused later, by TextoParaReal.
    return SomenteDigitos(campo) == semPontoNemBrancos;
}

void incrementa(qint32& contador) {
    // Stops at the maximum, since a scale left at one weight repeats it without end and signed
    // overflow is undefined.
    if (contador < std::numeric_limits<qint32>::max())
        ++contador;
}

}  // namespace

QString SomenteDigitos(const QString& texto) {
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto)
        if (ehDigito(c))
            r.append(c);
    return r;
}

QString RetornaValor(QChar abre, QChar fecha, const QString& texto) {
    QString resto = texto;
    QString resultado;
    for (;;) {
        const qsizetype ini = resto.indexOf(abre);
        // With equal delimiters the closing one is the next one after the opening.
        const qsizetype fim = abre == fecha ? (ini >= 0 ? resto.indexOf(fecha, ini + 1) : -1)
                                            : resto.indexOf(fecha);
        if (ini < 0 || fim < 0)
            break;
        if (fim > ini)
            resultado = resto.mid(ini + 1, fim - ini - 1);
        // Each round drops the text up to the closing character, so the loop ends and the last
        // pair wins: "[a][b]" gives "b", and "]x[5]" first loses its stray "]" and then gives "5".
        resto.remove(0, fim + 1);
    }
    return resultado;
}

bool TextoParaReal(const QString& texto, double& valor) {
    qsizetype i = 0, f = texto.size();
    while (i < f && texto.at(i) == QLatin1Char(' '))
        ++i;
    while (f > i && texto.at(f - 1) == QLatin1Char(' '))
        --f;
    if (i == f)
        return false;
    // sign, digits with one optional point, optional exponent
    qsizetype p = i;
    if (texto.at(p) == QLatin1Char('+') || texto.at(p) == QLatin1Char('-'))
        ++p;
    qsizetype digitos = 0;
    while (p < f && ehDigito(texto.at(p))) { ++p; ++digitos; }
    if (p < f && texto.at(p) == QLatin1Char('.')) {
        ++p;
        while (p < f && ehDigito(texto.at(p))) { ++p; ++digitos; }
    }
    // Digits on either side of the point will do, but a lone sign or point is no number.
    if (digitos == 0)
        return false;
    if (p < f && (texto.at(p) == QLatin1Char('e') || texto.at(p) == QLatin1Char('E'))) {
        ++p;
        if (p < f && (texto.at(p) == QLatin1Char('+') || texto.at(p) == QLatin1Char('-')))
            ++p;
        qsizetype expDigitos = 0;
        while (p < f && ehDigito(texto.at(p))) { ++p; ++expDigitos; }
        if (expDigitos == 0)
            return false;
    }
    if (p != f)
        return false;
    bool ok = false;
    const double v = texto.mid(i, f - i).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    valor = v;
    return true;
}

bool TestaReal(const QString& texto) {
    double v;
    return TextoParaReal(texto, v);
}

QString FormataPeso(double valor, int minInteiros) {
    if (!std::isfinite(valor))
        return QString::number(valor);
    if (minInteiros < 1)
        minInteiros = 1;
    // Fifteen significant digits, then rounding of the decimal value at the third
    // decimal: 1.0005 shows as 1.001 although its binary value lies just below.
    char buf[48];
    // For 1.0005 the mantissa becomes "100050000000000" and the exponent 0, so four digits are
    // kept: "1000". The next digit is 5, which rounds up to "1001", shown as 1.001.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(valor));
    std::string mantissa(1, buf[0]);
    mantissa.append(buf + 2, 14);
    const int expoente = std::atoi(std::strchr(buf, 'e') + 1);
    const int manter = expoente + 1 + 3;  // digits of value * 1000
    std::string digitos;
    bool sobe = false;
    if (manter <= 0) {
        digitos = "0";
        // Below 0.001 no digit is kept, but the first may still round up: 0.0005 gives 0.001 and
        // 0.0004 gives 0.000.
        sobe = manter == 0 && mantissa[0] >= '5';
    } else if (manter >= int(mantissa.size())) {
        digitos = mantissa + std::string(manter - mantissa.size(), '0');
    } else {
        digitos = mantissa.substr(0, manter);
        sobe = mantissa[manter] >= '5';
    }
    if (sobe) {
        int k = int(digitos.size()) - 1;
        // The carry runs through trailing nines: 9.9996 keeps "9999", turns it into "0000" and
        // gets a new leading 1, giving 10.000.
        while (k >= 0 && digitos[k] == '9')
            digitos[k--] = '0';
        if (k < 0)
            digitos.insert(digitos.begin(), '1');
        else
            ++digitos[k];
    }
    // Guarantees three decimals and the minimum of integer digits: with minInteiros 3, 12.5 goes
    // from "12500" to "012500" and shows as 012.500.
    while (int(digitos.size()) < minInteiros + 3)
        digitos.insert(digitos.begin(), '0');
    std::string inteiros = digitos.substr(0, digitos.size() - 3);
    while (int(inteiros.size()) > minInteiros && inteiros[0] == '0')
        inteiros.erase(0, 1);
    // Tested after rounding, so that -0.0004 shows as 0.000 without a minus sign.
    const bool zero = digitos.find_first_not_of('0') == std::string::npos;
    const std::string texto = (valor < 0 && !zero ? "-" : "") + inteiros + "." + digitos.substr(digitos.size() - 3);
    return QString::fromLatin1(texto.c_str());
}

// ---------------------------------------------------------------------------

void TBalanca::manter() {
    FPeso = FPesoAnterior;
    FPesoEstavel = FPesoEstavelAnterior;
}

QString TBalanca::ExtraiCaracterEstab(const QString& s) const {
    // This position counts in the frame as received, line breaks included, whereas the weight
    // position counts after their removal.
    return copia(s, FPosicaoCaracterEstabilizacao, 1);
}

double TBalanca::FatorDecimal() const { return std::pow(10.0, FCasasDecimaisPeso); }

// Reads the weight as an integer and scales it by the configured decimals: with three, both
// "1,234" and "01234" give 1.234. On failure it returns the previous weight and leaves FPesoLido
// false, which is what the caller must test.
double TBalanca::ExtraiPeso(const QString& s) const {
    QString campo = copia(semQuebras(s), FPosicaoInicioPeso, FTamanhoPeso);
    removePrimeiro(campo, QLatin1Char(','));
    removePrimeiro(campo, QLatin1Char('.'));
    double v;
    if (!campoNumericoValido(campo) || !TextoParaReal(campo, v))
        return FPesoAnterior;
    const double peso = v / FatorDecimal();
    if (!std::isfinite(peso))
        return FPesoAnterior;
    FPesoLido = true;
    return peso;
}

double TBalanca::ExtraiSequenciaPesagem(const QString& s) {
    const QString t = semQuebras(s);
    const QString cauda = copia(t, FPosicaoInicioIndicadorPesagem, t.size());
    // The number runs up to the first blank, and the weight field is taken to start right after
    // it. With start 1, "0012 01500" gives length 5, weight position 6 and number 12. This
    // replaces the configured weight position at every frame. Without a blank the length is 0 and
    // the previous number is returned, so no new weighing begins.
    FTamanhoIndicadorPesagem = int(cauda.indexOf(QLatin1Char(' ')) + 1);
    FPosicaoInicioPeso = FPosicaoInicioIndicadorPesagem + FTamanhoIndicadorPesagem;
    QString campo = copia(t, FPosicaoInicioIndicadorPesagem, FTamanhoIndicadorPesagem);
    removePrimeiro(campo, QLatin1Char(','));
    removePrimeiro(campo, QLatin1Char('.'));
    double v;
    if (!campoNumericoValido(campo) || !TextoParaReal(campo, v))
        return vSeqPesagemAnterior;
    return v;
}

double TBalanca::ExtraiPesoProtocolo2(const QString& s) {
    QString t = semQuebras(s);
    removePrimeiro(t, QLatin1Char('['));
    removePrimeiro(t, QLatin1Char(']'));
    // "." already is the decimal separator of the frames.
    FPesoEstavel = !t.isEmpty() && (t.at(0) == QLatin1Char('-') || ehDigito(t.at(0)));
    if (!t.isEmpty() && t.at(0) == QLatin1Char('U'))
        t.remove(0, 1);
    double v;
    if (!TextoParaReal(t, v)) {
        // Unreadable: the previous stability stays with the previous weight.
        FPesoEstavel = FPesoEstavelAnterior;
        return FPesoAnterior;
    }
    FPesoLido = true;
    if (v == FPesoAnterior)
        incrementa(QuantidadeVezesPesoVerificado);
    else
        QuantidadeVezesPesoVerificado = 0;
    // Without the scale's own stability mark, repetitions can only withdraw stability here, never
    // grant it to a "U" frame.
    if (FUtilizaEstabilizacaoBalanca == 0 && QuantidadeVezesPesoVerificado < FQuantidadeVerificacoesPeso)
        FPesoEstavel = false;
    if (FQuantidadeVerificacoesPeso == 0 && FUtilizaEstabilizacaoBalanca == 0)
        FPesoEstavel = false;
    // FPeso still holds the weight from before this frame, as the caller assigns the result
    // afterwards. Saving it lets processarString go back to it while the new reading is
    // unconfirmed.
    FPesoAnterior = FPeso;
    return v;
}

void TBalanca::processarString(const QVariant& frame) {
    FStringProcessada = false;
    FPesoLido = false;
    QString s = frame.toString();

    // A longer frame is cut to the configured length and a shorter one is refused; length 0 turns
    // both checks off.
    if (FTamanhoBuffer >= 1 && s.size() > FTamanhoBuffer)
        s.truncate(FTamanhoBuffer);
    if (FTamanhoBuffer > 0 && s.size() < FTamanhoBuffer) {
        manter();
        return;
    }

    if (FFormaEnvioPeso == 1) {
        // Must run before ExtraiPeso, since it also sets where the weight field starts.
        const double q = ExtraiSequenciaPesagem(s);
        if (q != vSeqPesagemAnterior) {
            // A new weighing number: the scale has moved on to the next box.
            FPesoAnterior = FPeso;
            FPesoEstavel = true;
            FPeso = 0;
            QuantidadeVezesPesoVerificado = 0;
            FStringProcessada = true;
            FPesoLido = true;
            // Without this the same number would look new at every frame and the weight would stay
            // at 0.
            vSeqPesagemAnterior = q;
            return;
        }
    }

    const bool protocolo2 = FProtocoloCapturaPeso == 2;
    if (protocolo2) {
        QString t = s;
        removePrimeiro(t, QLatin1Char('['));
        removePrimeiro(t, QLatin1Char(']'));
        // Brackets and point may each occur once and "U" only in front, so "[U12.5]" passes while
        // two joined frames, "[12.5][13.0]", are dropped whole. The tests work on a copy; the
        // extraction gets the untouched frame.
        if (t.contains(QLatin1Char('[')) || t.contains(QLatin1Char(']'))) { manter(); return; }
        removePrimeiro(t, QLatin1Char('.'));
        if (t.contains(QLatin1Char('.'))) { manter(); return; }
        if (t.indexOf(QLatin1Char('U'), 1) >= 0) { manter(); return; }
        removePrimeiro(t, QLatin1Char('U'));
        if (t.contains(QLatin1Char('U'))) { manter(); return; }
        FStringProcessada = true;

        FPeso = ExtraiPesoProtocolo2(s);
        if (!FPesoLido) {
            manter();
            FStringProcessada = false;
            return;
        }
        // The reading counts only at its third identical arrival in a row.
        if (FPeso == FPesoAnteriorChecagem)
            incrementa(QuantidadeChecagemPeso);
        else
            QuantidadeChecagemPeso = 0;
        FPesoAnteriorChecagem = FPeso;
        if (QuantidadeChecagemPeso >= 2) {
            FStringProcessada = true;
        } else {
            // Until confirmed, the weight goes back to the one saved during extraction: after 0,
            // the frames 5, 5, 5 leave 0, 0 and then 5.
            FPeso = FPesoAnterior;
            FPesoEstavelAnterior = FPesoEstavel;
            FStringProcessada = false;
        }
        return;
    }

    const double w = ExtraiPeso(s);
    if (!FPesoLido) {
        // An unreadable weight field (a sign, an overload mark, noise) says nothing
        // about the scale: previous weight and stability, and no repetition counted.
        manter();
        return;
    }
    FPeso = w;
    // Compares with the previous frame, so FPesoAnterior may be replaced only at the end. With two
    // verifications required, a new weight sent three times counts 0, 1, 2 and is stable at the
    // third.
    if (w == FPesoAnterior)
        incrementa(QuantidadeVezesPesoVerificado);
    else
        QuantidadeVezesPesoVerificado = 0;

    if (FFormaEnvioPeso == 1)
        FPesoEstavel = true;
    else if (FUtilizaEstabilizacaoBalanca == 1 && !FCaracterPesoEstavel.isEmpty()
             && ExtraiCaracterEstab(s) == FCaracterPesoEstavel)
        FPesoEstavel = true;
    else if (FUtilizaEstabilizacaoBalanca == 0 && QuantidadeVezesPesoVerificado >= FQuantidadeVerificacoesPeso)
        FPesoEstavel = true;
    else
        FPesoEstavel = false;

    // Zero verifications would meet the count above at once, so here they mean never stable. The
    // order matters: this overrides even the weighing-number mode, and the Prt1 setting below
    // overrides this.
    if (FQuantidadeVerificacoesPeso == 0 && FUtilizaEstabilizacaoBalanca == 0)
        FPesoEstavel = false;
    if (FUtilizaProtocoloPrt1)
        FPesoEstavel = true;
    FPesoAnterior = FPeso;
    FPesoEstavelAnterior = FPesoEstavel;
    FStringProcessada = true;
}

std::optional<QString> TBalanca::proximoQuadro() {
    // The length excludes the start character: with length 5, a frame takes six characters from
    // the buffer, plus any noise before it.
    const qsizetype n = FTamanhoBuffer > 0 ? FTamanhoBuffer : 25;
    if (FStringSerial.size() < n)
        return std::nullopt;
    const qsizetype a = FStringSerial.indexOf(QChar(char16_t(FCaracterInicioString & 0xFFFF))) + 1;
    if (a <= 0)
        return std::nullopt;
    if (FStringSerial.size() - a < n) {
        // Incomplete frame: keep it from its start character on.
        FStringSerial.remove(0, a - 1);
        return std::nullopt;
    }
    QString quadro = FStringSerial.mid(a, n);
    FStringSerial.remove(0, a + n);
    return quadro;
}

void TBalanca::limitaBufferRede() {
    // Drops the oldest text, so a stream without the start character cannot grow the buffer: of
    // 230 characters the last 200 stay.
    if (FStringSerial.size() > TamanhoMaximoBufferRede)
        FStringSerial.remove(0, FStringSerial.size() - TamanhoMaximoBufferRede);
}

QString TBalanca::geraStringLeitura(const QString& recebido) {
    FStringSerial += recebido;
    // Takes one frame per call; further complete ones wait in the buffer, as far as the cut below
    // leaves them.
    const QString quadro = proximoQuadro().value_or(QString());
    limitaBufferRede();
    return quadro;
}

QStringList TBalanca::quadrosRede(const QString& recebido) {
    FStringSerial += recebido;
    QStringList quadros;
    // Every complete frame before the buffer is cut back: a backlog is read in full.
    while (const std::optional<QString> q = proximoQuadro())
        quadros << *q;
    limitaBufferRede();
    return quadros;
}

QString copia(const QString& s, qint64 indice, qint64 quantidade) {
    // The count is not reduced when the start is raised: copia("ABC", 0, 2) gives "AB". A count
    // past the end is cut, so copia("12345", 4, 10) gives "45".
    if (indice < 1)
        indice = 1;
    if (quantidade <= 0 || indice > s.size())
        return {};
    return s.mid(indice - 1, qMin<qint64>(quantidade, s.size() - indice + 1));
}

}  // namespace devices
