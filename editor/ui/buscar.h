#pragma once

// The search dialog: objects of the open catalogue whose file name matches a pattern, with a
// jump to one of them in the main window or its deletion.

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kestrin {

class principal;

class buscar : public QDialog {
    Q_OBJECT
public:
    explicit buscar(principal& owner);

    QLabel *Label1, *Label2;
    QLineEdit* Text1;
    QListWidget* List1;
    QPushButton *Command1, *Command2, *Command3;

    void buscarobjeto(); // "&Buscar"
    void editar();       // "&Editar"
    void eliminar();     // "&Eliminar"

private:
    QString elegido() const;
    void acciones(bool enabled);
    principal& owner_;
};

} // namespace kestrin
