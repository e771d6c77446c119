#pragma once

// The classes-used dialog: the classes of the open catalogue, the objects of a chosen class,
// and from there a jump to an object in the main window or its deletion.

#include <QDialog>

class QGroupBox;
class QListWidget;
class QPushButton;

namespace kestrin {

class principal;

class clasesusadas : public QDialog {
    Q_OBJECT
public:
    explicit clasesusadas(principal& owner);

    QGroupBox *Frame1, *Frame2;
    QListWidget *List1, *List2;
    QPushButton *Command1, *Command2;

    void llenarclases();   // the class list, on load and after a deletion
    void mostrarobjetos(); // a click on a class
    void editar();         // "&Editar"
    void eliminar();       // "&Eliminar"

private:
    QString elegido() const;
    principal& owner_;
};

} // namespace kestrin
