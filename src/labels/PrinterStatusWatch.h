#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QTimer;

namespace labels {

// The station's printer light: what the terminal's label printer last said of its
// state. It follows every status the labels record for the port (each label asks),
// and while no label is printed it asks the printer itself every few seconds
// (installation setting KALDO_PRINTER_LIGHT_MS, 3000 by default), on a pool thread
// and only when the print lock is free, so the screen thread never waits and no
// label waits for the light. Screen thread.
class PrinterStatusWatch : public QObject {
    Q_OBJECT
public:
    enum class Light {
        Grey,   // the port has no status (not a network printer, or one that never answers)
        Green,  // ready
        Red,    // not ready: tip() says why
    };

    explicit PrinterStatusWatch(QString port, QObject* parent = nullptr);
    ~PrinterStatusWatch() override;

    Light light() const { return m_light; }
    QString tip() const { return m_tip; }
    QString port() const { return m_port; }

    // Stops asking (the screen is closing); changes are no longer reported.
    void stop();

signals:
    void changed();

private:
    struct Shared;
    void follow();  // reads the status board
    void ask();     // the periodic query

    QString m_port;
    bool m_network = false;
    Light m_light = Light::Grey;
    QString m_tip;
    std::shared_ptr<Shared> m_shared;
    int m_subscription = 0;
    QTimer* m_follow = nullptr;
    QTimer* m_ask = nullptr;
    int m_askMs = 3000;
};

}  // namespace labels
