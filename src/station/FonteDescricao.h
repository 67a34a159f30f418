#pragma once

class QLabel;

namespace station {

// Shows a product description in `label` at `tamanho` points, or smaller (down to 14)
// when it would not fit on one line of the label's width: a description that wraps
// pushes the lot description and the fields below it out of their places.
void ajustaFonteDescricao(QLabel* label, int tamanho);

}  // namespace station
