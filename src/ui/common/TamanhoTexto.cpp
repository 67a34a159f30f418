#include "ui/common/TamanhoTexto.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace ui {

namespace {

QRect telaDe(const QWidget* janela) {
    QScreen* screen = janela->screen() ? janela->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
}

// What a label adds around its text (margins, indent, style sheet padding).
int bordaHorizontal(const QLabel* label) {
    const QMargins m = label->contentsMargins();
    const int indent = label->indent() > 0 ? label->indent() : 0;
    return m.left() + m.right() + 2 * label->margin() + indent;
}

int maiorPalavra(const QLabel* label) {
    const QFontMetrics fm(label->font());
    int maior = 0;
    static const QRegularExpression espacos(QStringLiteral("\\s+"));
    for (const QString& palavra : label->text().split(espacos, Qt::SkipEmptyParts)) {
        // Where a word may break, only its longest piece counts.
        for (const QString& pedaco : palavra.split(QChar(0x200B), Qt::SkipEmptyParts))
            maior = std::max(maior, fm.horizontalAdvance(pedaco));
    }
    return maior + bordaHorizontal(label) + 2;
}

// Words too wide for `largura` get a zero-width space after each character, where the
// label may then break the line.
QString quebraPalavrasLongas(const QLabel* label, int largura) {
    const QFontMetrics fm(label->font());
    const int limite = largura - bordaHorizontal(label) - 2;
    QString saida;
    QString palavra;
    auto fecha = [&] {
        if (fm.horizontalAdvance(palavra) > limite) {
            for (const QChar c : palavra)
                saida += c, saida += QChar(0x200B);
        } else {
            saida += palavra;
        }
        palavra.clear();
    };
    for (const QChar c : label->text()) {
        if (c.isSpace()) {
            fecha();
            saida += c;
        } else {
            palavra += c;
        }
    }
    fecha();
    return saida;
}

// The layouts of a window that never showed keep what they measured before (a hidden
// widget tells its parent nothing): measure afresh.
void remede(QWidget* janela) {
    for (QWidget* w : janela->findChildren<QWidget*>())
        w->updateGeometry();
    for (QLayout* l : janela->findChildren<QLayout*>())
        l->invalidate();
    if (QLayout* l = janela->layout()) {
        l->invalidate();
        l->activate();
    }
}

}  // namespace

void ajustaAoTexto(QWidget* janela, const QList<AreaTexto>& areas) {
    janela->ensurePolished();
    QList<AreaTexto> comTexto;
    int largura = 0;
    int larguraMinima = 0;  // the widest least width: every label is at least that wide
    for (const AreaTexto& a : areas) {
        a.label->ensurePolished();
        a.label->setMinimumSize(a.minimo);
        if (!a.label->isHidden())
            larguraMinima = std::max(larguraMinima, a.minimo.width());
        if (a.label->isHidden() || a.label->text().isEmpty())
            continue;
        comTexto << a;
        largura = std::max({largura, a.minimo.width(), maiorPalavra(a.label)});
    }
    largura = std::max(largura, larguraMinima);
    remede(janela);
    const QRect tela = telaDe(janela);
    // What the window adds around its labels: measured with the labels at their least size.
    QSize minimoLabels(larguraMinima, 0);
    for (const AreaTexto& a : comTexto)
        minimoLabels.rheight() += a.minimo.height();
    const QSize borda = (janela->minimumSizeHint() - minimoLabels).expandedTo(QSize(0, 0));
    // A window with a title bar leaves room for its frame.
    const bool decorada = !janela->windowFlags().testFlag(Qt::FramelessWindowHint);
    const QSize moldura = decorada ? QSize(16, 48) : QSize(0, 0);
    const int larguraMaxima = std::max(1, tela.width() - moldura.width() - borda.width());
    // A word wider than the screen (a long address or path) may break anywhere.
    if (largura > larguraMaxima) {
        for (const AreaTexto& a : comTexto)
            if (maiorPalavra(a.label) > larguraMaxima)
                a.label->setText(quebraPalavrasLongas(a.label, larguraMaxima));
        largura = larguraMaxima;
    }
    const int alturaMaxima = tela.height() - moldura.height() - borda.height();

    auto alturas = [&](int w) {
        int total = 0;
        for (const AreaTexto& a : comTexto)
            total += std::max(a.minimo.height(), a.label->heightForWidth(w));
        return total;
    };
    largura = std::min(largura, larguraMaxima);
    // A text taller than the screen takes more of its width.
    while (alturas(largura) > alturaMaxima && largura < larguraMaxima)
        largura = std::min(larguraMaxima, largura + std::max(40, largura / 8));
    // (A text taller than the whole screen can only be cut.)
    for (const AreaTexto& a : comTexto)
        a.label->setMinimumSize(largura, std::min(std::max(1, alturaMaxima),
                                                  std::max(a.minimo.height(), a.label->heightForWidth(largura))));
    remede(janela);
    janela->resize(janela->minimumSizeHint().boundedTo(tela.size() - moldura));
}

bool textoCabe(const QLabel* label) {
    if (label->text().isEmpty())
        return true;
    return label->width() >= maiorPalavra(label) && label->height() >= label->heightForWidth(label->width());
}

}  // namespace ui
