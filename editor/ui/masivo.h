#pragma once

// The mass-insert dialog: one object per marked shape or texture file of a folder, all with
// the same fields but their file name.

#include <QDialog>
#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

namespace kestrin {

class camposobjeto;
class principal;

// The names of a folder's shape and texture files ("*.s;*.ace", letter case aside), in
// name order, as the file list shows them.
QStringList archivosdeforma(const QString& carpeta);

class masivo : public QDialog {
    Q_OBJECT
public:
    explicit masivo(principal& owner);

    camposobjeto* Frame4;
    QGroupBox* Frame1;
    QListWidget* Dir1;  // the folder's ancestors, then its subfolders; activate one to enter
    QComboBox* Drive1;  // mounted volumes, by root path
    QListWidget* File1; // the folder's files matching the pattern; the source of List1
    QLabel* Label1;
    QListWidget* List1; // the file names, each marked or not
    QWidget* Picture2;
    std::array<QPushButton*, 2> select;
    QPushButton *Command1, *Command2;

    const QString& carpeta() const { return carpeta_; }
    void cambiarcarpeta(const QString& carpeta); // the folder list moved (Dir1's change)
    void unidadelegida();                        // Drive1's change
    void seleccionar(int index);                 // "&Seleccionar" (0), "&Deseleccionar" (1)
    void agregar();                              // "&Agregar Objetos"

private:
    void llenarunidades(const QString& carpeta);
    principal& owner_;
    QString carpeta_;
    int unidad_ = -1; // the drive entry whose folders are shown
};

} // namespace kestrin
