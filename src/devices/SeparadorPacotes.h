#pragma once

#include <QString>
#include <QStringList>

namespace devices {

// Cuts a stream of text into packets between a start and a stop string, whatever
// the read boundaries. Pure: fed text, returns the complete packets in order and
// keeps the incomplete tail for the next call.
// - start and stop: text before a start is dropped; a packet runs from the last start
//   before a stop up to that stop (a truncated packet followed by a whole one yields
//   the whole one);
// - start only: a packet runs from one start to the next;
// - stop only: a packet runs up to each stop;
// - neither: every chunk received is a packet.
// With incluiDelimitadores (the default) a packet keeps both strings.
class SeparadorPacotes {
public:
    SeparadorPacotes() = default;
    SeparadorPacotes(QString inicio, QString fim) : m_inicio(std::move(inicio)), m_fim(std::move(fim)) {}

    const QString& inicio() const { return m_inicio; }
    void setInicio(const QString& s) { m_inicio = s; m_buffer.clear(); }
    const QString& fim() const { return m_fim; }
    void setFim(const QString& s) { m_fim = s; m_buffer.clear(); }
    bool incluiDelimitadores() const { return m_incluir; }
    void setIncluiDelimitadores(bool on) { m_incluir = on; }
    // Longest text kept while waiting for a delimiter; older text is dropped.
    int tamanhoMaximo() const { return m_maximo; }
    void setTamanhoMaximo(int n) { m_maximo = n; }

    QStringList alimenta(const QString& recebido);
    void limpa() { m_buffer.clear(); }
    const QString& buffer() const { return m_buffer; }

private:
    QString corpo(const QString& pacote) const;

    QString m_inicio;
    QString m_fim;
    bool m_incluir = true;
    int m_maximo = 8192;
    QString m_buffer;
};

}  // namespace devices
