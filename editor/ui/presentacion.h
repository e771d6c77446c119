#pragma once

// The splash window: shown modally at start-up until its timer closes it.

#include <QDialog>

class QTimer;

namespace kestrin {

class presentacion : public QDialog {
    Q_OBJECT
public:
    explicit presentacion(QWidget* parent = nullptr);
    QTimer* Timer1;
};

} // namespace kestrin
