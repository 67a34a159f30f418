/*
 * Accumulates received text and cuts it into packets at the delimiters. With a delimiter set,
 * alimenta appends the chunk to the kept buffer and loops until no complete packet is left; corpo
 * strips the delimiters from each cut when they are not wanted. The unfinished tail stays buffered
 * between calls, so chunks must arrive in order.
 */
#include "devices/SeparadorPacotes.h"

namespace devices {

QString SeparadorPacotes::corpo(const QString& pacote) const {
    if (m_incluir)
        return pacote;
    QString c = pacote;
    if (!m_inicio.isEmpty() && c.startsWith(m_inicio))
        c.remove(0, m_inicio.size());
    if (!m_fim.isEmpty() && c.endsWith(m_fim))
        c.chop(m_fim.size());
    return c;
}

QStringList SeparadorPacotes::alimenta(const QString& recebido) {
    QStringList pacotes;
    if (recebido.isEmpty())
        return pacotes;
    if (m_inicio.isEmpty() && m_fim.isEmpty()) {
        pacotes << recebido;
        return pacotes;
    }
    m_buffer += recebido;
    for (;;) {
        if (!m_inicio.isEmpty()) {
            const qsizetype a = m_buffer.indexOf(m_inicio);
            if (a < 0) {
                // Keep a tail that may be the beginning of a split start string.
                m_buffer = m_buffer.right(m_inicio.size() - 1);
                return pacotes;
            }
            if (a > 0)
                m_buffer.remove(0, a);
            if (m_fim.isEmpty()) {
                // The search begins past the first start, or it would find that same one again.
                // The newest packet stays buffered until another start arrives.
                const qsizetype b = m_buffer.indexOf(m_inicio, m_inicio.size());
                if (b < 0)
                    break;
                pacotes << corpo(m_buffer.left(b));
                m_buffer.remove(0, b);
                continue;
            }
            const qsizetype b = m_buffer.indexOf(m_fim, m_inicio.size());
            if (b < 0)
                break;
            // A start repeated before the stop begins the packet again: what came
            // before it was a packet cut short.
            qsizetype ultimo = 0;
            // With start "S" and stop "E", "S12S34E" gives b = 6 and r = 3, so the packet is
            // "S34E" and "S12" is dropped.
            if (m_inicio != m_fim) {
                const qsizetype r = m_buffer.lastIndexOf(m_inicio, b - m_inicio.size());
                if (r > 0 && r + m_inicio.size() <= b)
                    ultimo = r;
            }
            pacotes << corpo(m_buffer.mid(ultimo, b + m_fim.size() - ultimo));
            m_buffer.remove(0, b + m_fim.size());
        } else {
            const qsizetype b = m_buffer.indexOf(m_fim);
            if (b < 0)
                break;
            pacotes << corpo(m_buffer.left(b + m_fim.size()));
            m_buffer.remove(0, b + m_fim.size());
        }
    }
    // Trimming comes after the loop, so complete packets in an oversized chunk are still returned.
    if (m_maximo > 0 && m_buffer.size() > m_maximo)
        m_buffer = m_buffer.right(m_maximo);
    return pacotes;
}

}  // namespace devices
