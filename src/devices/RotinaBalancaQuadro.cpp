/*
 * Encodes a weight and a stable or oscillating flag as the bytes of a scale frame, or a weight
 * alone as a scale-file line. configuracaoPadrao supplies a starting set of parameters per
 * protocol, and serial and rede build frames from the parameters passed to them. Generic frames
 * share corpoGenerico on both channels, while the brand layouts are laid out in serial. Nothing is
 * kept between calls.
 */
#include "devices/RotinaBalancaQuadro.h"

#include <cmath>

namespace devices {

namespace {

constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char CR = 0x0D;

// Digits of |peso| * 10^decimais in a field of `largura` characters, zero-padded;
// a negative weight gets a leading minus sign. Too large values saturate.
QByteArray campoDigitos(double peso, int decimais, int largura) {
    if (largura <= 0)
        return {};
    const bool negativo = peso < 0;
    // The sign takes one place of the field, so the width holds: with three decimals and width 6,
    // 12.345 gives "012345" and -1.5 gives "-01500".
    const int digitos = negativo ? largura - 1 : largura;
    if (digitos <= 0)
        return QByteArray(largura, '-');
    double v = std::round(std::fabs(peso) * std::pow(10.0, decimais));
    // The cap of 18 digits keeps the value within qint64 however wide the field is; wider fields
    // are filled with zeros on the left.
    const double maximo = std::pow(10.0, qMin(digitos, 18)) - 1;
    // Written as a negation so that NaN, which fails every comparison, also ends up at the maximum
    // instead of reaching the integer cast.
    if (!(v <= maximo))
        v = maximo;
    QByteArray d = QByteArray::number(qint64(v)).rightJustified(digitos, '0');
    return negativo ? '-' + d : d;
}

// "%*.3f" text of exactly `largura` characters (saturated when it would not fit).
QByteArray campoDecimal(double peso, int largura) {
    QByteArray t = QByteArray::number(peso, 'f', 3);
    if (t.size() > largura) {
        // Three decimals and the point take four places, and a minus sign a fifth: at width 8 the
        // limits are 9999.999 and -999.999.
        const double maximo = std::pow(10.0, largura - 4) - 0.001;
        t = QByteArray::number(peso < 0 ? -std::pow(10.0, largura - 5) + 0.001 : maximo, 'f', 3);
    }
    return t.rightJustified(largura, ' ');
}

// Only the first character of the setting is used, and an empty setting falls back to padrao.
char caractere(const QString& s, char padrao) {
    return s.isEmpty() ? padrao : char(s.at(0).toLatin1());
}

// Writes texto at a 1-based position, filling any gap before it with blanks and overwriting what
// is already there, so later characters don't shift. A position below 1 leaves the field out.
void coloca(QByteArray& b, int posicao, const QByteArray& texto) {
    if (posicao < 1)
        return;
    const int fim = posicao - 1 + int(texto.size());
    if (b.size() < fim)
        b.append(QByteArray(fim - b.size(), ' '));
    b.replace(posicao - 1, texto.size(), texto);
}

}  // namespace

// Case and surrounding blanks are ignored; an unknown name gives an empty optional. The names must
// match those of nomeDoProtocolo for a round trip to work.
std::optional<ProtocoloBalanca> QuadroBalanca::protocoloDoNome(const QString& nome) {
    const QString n = nome.trimmed().toLower();
    if (n == QLatin1String("generic")) return ProtocoloBalanca::Generico;
    if (n == QLatin1String("lider")) return ProtocoloBalanca::Lider;
    if (n == QLatin1String("toledo")) return ProtocoloBalanca::Toledo;
    if (n == QLatin1String("libratek")) return ProtocoloBalanca::LibraTek;
    if (n == QLatin1String("digitron")) return ProtocoloBalanca::Digitron;
    if (n == QLatin1String("request")) return ProtocoloBalanca::Pedido;
    if (n == QLatin1String("file")) return ProtocoloBalanca::Arquivo;
    return std::nullopt;
}

QString QuadroBalanca::nomeDoProtocolo(ProtocoloBalanca p) {
    switch (p) {
    case ProtocoloBalanca::Generico: return QStringLiteral("generic");
    case ProtocoloBalanca::Lider: return QStringLiteral("lider");
    case ProtocoloBalanca::Toledo: return QStringLiteral("toledo");
    case ProtocoloBalanca::LibraTek: return QStringLiteral("libratek");
    case ProtocoloBalanca::Digitron: return QStringLiteral("digitron");
    case ProtocoloBalanca::Pedido: return QStringLiteral("request");
    case ProtocoloBalanca::Arquivo: return QStringLiteral("file");
    }
    return {};
}

ConfiguracaoBalanca QuadroBalanca::configuracaoPadrao(ProtocoloBalanca p) {
    ConfiguracaoBalanca c;
    c.TipoRotinaBalanca = QStringLiteral("E");
    c.CaracterEstab = QStringLiteral("S");
    c.CaracterOsc = QStringLiteral("M");
    c.CaracterInicio = STX;
    c.CaracterFim = CR;
    c.NumeroDecimais = 3;
    c.UtilizaEstabilizacaoBalanca = 1;
    switch (p) {
    case ProtocoloBalanca::Generico:
    case ProtocoloBalanca::Pedido:
        c.TipoRotinaBalanca = QStringLiteral("G");
        c.Balanca = QStringLiteral("GENERICA");
        // Position 1 belongs to the start character in a serial frame, so the status sits at 2 and
        // the six weight digits at 3 to 8.
        c.PosicoesInicioEstab = 2;
        c.PosicoesInicioPeso = 3;
        c.TamanhoString = 6;
        c.QuantidadeVerificacaoPeso = 3;
        if (p == ProtocoloBalanca::Pedido) {
            c.protocoloBalancaPrix = 1;
            c.ComandoLeituraPrix = 0x05;  // ENQ
        }
        break;
    case ProtocoloBalanca::Lider:
        c.Balanca = QStringLiteral("LIDER");
        c.CaracterFim = ETX;
        break;
    case ProtocoloBalanca::Toledo:
        c.Balanca = QStringLiteral("TOLEDO");
        c.TamanhoString = 6;
        break;
    case ProtocoloBalanca::LibraTek:
        c.Balanca = QStringLiteral("LIBRATEK");
        c.CaracterFim = ETX;
        break;
    case ProtocoloBalanca::Digitron:
        c.Balanca = QStringLiteral("DIGITRON");
        c.PosicoesInicioEstab = 2;
        c.PosicoesInicioPeso = 3;
        c.TamanhoString = 6;
        break;
    case ProtocoloBalanca::Arquivo:
        // The model selects the digit layout in linhaArquivo; a file line has no start or end
        // character.
        c.Balanca = QStringLiteral("TOLEDO");
        c.CaracterInicio = 0;
        c.CaracterFim = 0;
        break;
    }
    return c;
}

QByteArray QuadroBalanca::corpoGenerico(const ConfiguracaoBalanca& c, double peso, bool estavel, bool comInicio) {
    QByteArray b;
    if (comInicio && c.CaracterInicio != 0)
        b.append(char(c.CaracterInicio));
    // The status is written after the weight and wins if the configured positions overlap. With
    // the default parameters, a stable 12.345 gives the start character followed by "S012345".
    coloca(b, c.PosicoesInicioPeso, campoDigitos(peso, c.NumeroDecimais, c.TamanhoString));
    coloca(b, c.PosicoesInicioEstab,
           QByteArray(1, estavel ? caractere(c.CaracterEstab, 'S') : caractere(c.CaracterOsc, 'M')));
    // Pads short frames only; a longer one is not cut to TamanhoBuffer.
    if (c.TamanhoBuffer > 0 && b.size() < c.TamanhoBuffer)
        b.append(QByteArray(c.TamanhoBuffer - b.size(), ' '));
    return b;
}

QByteArray QuadroBalanca::serial(const ConfiguracaoBalanca& c, ProtocoloBalanca p, double peso, bool estavel) {
    const char status = estavel ? caractere(c.CaracterEstab, 'S') : caractere(c.CaracterOsc, 'M');
    QByteArray q;
    // Generic frames are excluded because corpoGenerico puts in the start character itself.
    if (p != ProtocoloBalanca::Generico && p != ProtocoloBalanca::Pedido && c.CaracterInicio != 0)
        q.append(char(c.CaracterInicio));
    switch (p) {
    case ProtocoloBalanca::Generico:
    case ProtocoloBalanca::Pedido:
        q = corpoGenerico(c, peso, estavel, true);
        break;
    case ProtocoloBalanca::Lider:
        // the weight, then the status character
        q.append(campoDecimal(peso, 8)).append(status);
        break;
    case ProtocoloBalanca::Toledo:
        // one character the routine skips, the status, a blank, six digits
        q.append('P').append(status).append(' ').append(campoDigitos(peso, c.NumeroDecimais, 6));
        break;
    case ProtocoloBalanca::LibraTek:
        // 25 characters: status, filler, the weight in the last seven
        q.append(status).append(',').append(QByteArray(16, ' ')).append(campoDecimal(qBound(-99.999, peso, 999.999), 7));
        break;
    case ProtocoloBalanca::Digitron: {
        // The start character is placed even when its code is 0, since the positions count from
        // it; this body replaces q, so the character is not doubled.
        QByteArray corpo(1, char(c.CaracterInicio));
        coloca(corpo, c.PosicoesInicioPeso, campoDigitos(peso, c.NumeroDecimais, c.TamanhoString));
        coloca(corpo, c.PosicoesInicioEstab, QByteArray(1, status));
        q = corpo;
        break;
    }
    case ProtocoloBalanca::Arquivo:
        // Returns at once, so neither delimiter is added to a file line.
        return linhaArquivo(c.Balanca, peso).toLatin1();
    }
    if (c.CaracterFim != 0)
        q.append(char(c.CaracterFim));
    return q;
}

QByteArray QuadroBalanca::rede(const ConfiguracaoBalanca& c, ProtocoloBalanca p, double peso, bool estavel) {
    // The routine type in the parameters decides here, not p: brand frames are the same on both
    // channels.
    if (c.TipoRotinaBalanca != QLatin1String("G"))
        return serial(c, p, peso, estavel);
    // The decoder's positions count after the start character over the network.
    // A frame length counts everything after the start character, end included.
    ConfiguracaoBalanca semComprimento = c;
    // Padding is switched off in the copy because corpoGenerico would fill the whole length before
    // the end character is added, making the frame one character too long.
    semComprimento.TamanhoBuffer = 0;
    QByteArray corpo = corpoGenerico(semComprimento, peso, estavel, false);
    if (c.CaracterFim != 0)
        corpo.append(char(c.CaracterFim));
    // Blanks go in before the end character so that it stays last: a 9-character body with a
    // length of 12 gets three blanks ahead of its end character.
    if (c.TamanhoBuffer > corpo.size())
        corpo.insert(corpo.size() - (c.CaracterFim != 0 ? 1 : 0), QByteArray(c.TamanhoBuffer - corpo.size(), ' '));
    QByteArray q;
    if (c.CaracterInicio != 0)
        q.append(char(c.CaracterInicio));
    return q + corpo;
}

// For TOLEDO, three blanks precede six digits without a decimal point, and origem sets the
// scaling: 12.3 becomes "000123" for "T" and "001230" otherwise. Other models get an 8-character
// decimal text.
QString QuadroBalanca::linhaArquivo(const QString& modelo, double peso, const QString& origem) {
    const QString m = modelo.trimmed().toUpper();
    if (m == QLatin1String("TOLEDO"))
        return QStringLiteral("   ") + QString::fromLatin1(campoDigitos(peso, origem == QLatin1String("T") ? 1 : 2, 6));
    return QString::fromLatin1(campoDecimal(peso, 8));
}

}  // namespace devices
