#include "access/CaseValidator.h"

namespace acesso {

QValidator::State CaseValidator::validate(QString& input, int& pos) const {
    fixup(input);
    return Acceptable;
}

void CaseValidator::fixup(QString& input) const {
    // Changes the characters in place so no second copy of the text is made.
    for (QChar& c : input)
        c = m_case == Case::Upper ? c.toUpper() : c.toLower();
}

}  // namespace acesso
