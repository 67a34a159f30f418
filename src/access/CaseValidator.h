#pragma once

#include <QValidator>

namespace acesso {

// Forces what is typed or pasted into an edit to one case (user names upper,
// passwords lower), the way the plant's logins have always taken them.
class CaseValidator : public QValidator {
    Q_OBJECT
public:
    enum class Case { Upper, Lower };
    explicit CaseValidator(Case c, QObject* parent = nullptr) : QValidator(parent), m_case(c) {}

    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

private:
    Case m_case;
};

}  // namespace acesso
