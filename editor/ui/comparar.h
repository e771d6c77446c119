#pragma once

// The comparison dialog: which shape and texture files named by the open catalogue the
// route lacks, as a coloured report that can be saved as rich or plain text.

#include "core/comparacion.h"

#include <QDialog>

class QGroupBox;
class QPushButton;
class QTextEdit;

namespace kestrin {

class principal;

class comparar : public QDialog {
    Q_OBJECT
public:
    explicit comparar(principal& owner);

    QGroupBox* Frame1;
    QTextEdit* rtb1;
    QPushButton *Command1, *Command2;

    void guardar(); // "&Guardar"

private:
    principal& owner_;
    Report report_;
};

} // namespace kestrin
