#pragma once

// Importing objects from another REF file: the menu entry reads the file into `preimp`, and
// the dialog copies the chosen names from there into the open file's catalogue.

#include <QDialog>
#include <array>

class QGroupBox;
class QListWidget;
class QPushButton;

namespace kestrin {

class principal;

// "I&mportar Datos": choose a REF file, read it into `preimp`, show the dialog.
void importardatos(principal& owner);

class importar : public QDialog {
    Q_OBJECT
public:
    explicit importar(principal& owner);

    QGroupBox* Frame1;
    QListWidget* List1;
    std::array<QPushButton*, 2> select;
    QPushButton* Command1;

    void seleccionar(int index); // "&Seleccionar" (0), "De&seleccionar" (1)
    void importarobjetos();      // "&Importar Objetos"

private:
    principal& owner_;
};

} // namespace kestrin
