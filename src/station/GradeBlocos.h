#pragma once

#include <QColor>
#include <QScrollArea>
#include <QStringList>
#include <QVector>

class QFrame;
class QGridLayout;
class QLabel;

namespace station {

// A page of touch tiles: `linhas` rows of `colunas` tiles fill the visible area; more
// tiles than a page holds scroll a row or a page at a time. Each tile is a coloured
// panel with a wrapped label; a press and release on it reports its index.
class GradeBlocos : public QScrollArea {
    Q_OBJECT
public:
    GradeBlocos(int linhas, int colunas, const QString& nomeRotulo, QWidget* parent = nullptr);

    // One tile per text, in order (left to right, then down); back at the first page.
    void preenche(const QStringList& textos);
    int quantidade() const { return int(m_blocos.size()); }
    QFrame* bloco(int indice) const;
    QLabel* rotulo(int indice) const;
    int indiceDe(const QObject* blocoOuRotulo) const;  // -1 when not a tile of this grid
    void pinta(int indice, const QColor& cor);
    void pintaTodos(const QColor& cor);
    static QColor cor(const QFrame* bloco);

    int linhas() const { return m_linhas; }
    int colunas() const { return m_colunas; }
    // Height a tile gets: a fifth of the page for five rows, never below a finger's size.
    int alturaBloco() const;
    static constexpr int AlturaMinima = 72;

signals:
    void clicado(int indice);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ajustaAlturas();

    int m_linhas;
    int m_colunas;
    QString m_nomeRotulo;
    QWidget* m_pagina = nullptr;
    QGridLayout* m_grade = nullptr;
    QVector<QFrame*> m_blocos;
    QVector<QLabel*> m_rotulos;
    QObject* m_pressionado = nullptr;
};

}  // namespace station
