#pragma once

// The export dialog: chosen objects of the open catalogue written to another REF file, as a
// new file or added to the end of an existing one.

#include <QDialog>
#include <array>

class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kestrin {

class principal;

class exportar : public QDialog {
    Q_OBJECT
public:
    explicit exportar(principal& owner);

    QGroupBox *Frame1, *Frame2;
    QListWidget* List1;
    QWidget *Picture1, *Picture2;
    std::array<QPushButton*, 2> select; // index 0 "&Seleccionar", 1 "De&seleccionar"
    QRadioButton *Option1, *Option2;
    QPushButton* Command1;

    void seleccion(int index); // the `select` buttons: mark (0) or unmark (1) every entry
    void exportarobjetos();    // "&Exportar Objetos"

private:
    principal& owner_;
};

} // namespace kestrin
