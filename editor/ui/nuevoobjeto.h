#pragma once

// The insert-object dialog: one new object for the open REF file's catalogue.

#include <QDialog>

class QPushButton;

namespace kestrin {

class camposobjeto;
class principal;

class nuevoobjeto : public QDialog {
    Q_OBJECT
public:
    explicit nuevoobjeto(principal& owner);

    camposobjeto* Frame4;
    QPushButton *Command1, *Command2;

    void explorar(); // "&Explorar"
    void insertar(); // "&Insertar"

private:
    principal& owner_;
};

} // namespace kestrin
