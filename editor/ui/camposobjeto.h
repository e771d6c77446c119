#pragma once

// The frame of an object's fields: file, type, class, description, shadow, alignment, pickup
// and the five flags. The main window's detail panel and the insert dialog show the same
// controls with the same names and lists; only the file box and a few places differ.

#include "core/record.h"

#include <QGroupBox>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kestrin {

class principal;

class camposobjeto : public QGroupBox {
    Q_OBJECT
public:
    // detalle: the main window's panel; insertar: the insert dialog, with "&Explorar";
    // masivo: the mass-insert dialog, without a file box (the type comes first).
    enum class Uso { detalle, insertar, masivo };
    camposobjeto(Uso uso, QWidget* parent);

    // The four fixed lists, in the order the windows fill them (pickup, shadow, alignment,
    // type). Nothing is chosen afterwards.
    void llenarlistas();
    // The class list: the given classes but the empty one.
    void ponerclases(const QStringList& clases);
    // The insert dialogs' load: the fixed lists, the classes in use (none in an empty
    // catalogue), the pickup list off; from then on a type chosen in the list turns the
    // pickup list on for "PickUp" alone, its text kept either way.
    void cargarinsercion(principal& owner);

    // Shows one catalogue row (not its file name: that is the archivo box's business).
    void mostrar(const ObjectRecord& row);

    // The first refusal of the fields, in the order the user is told: file (but in the
    // mass-insert dialog), description, class, type. Empty when the fields may be written.
    std::optional<QString> rechazo() const;
    // The row the fields stand for, labels turned into tokens.
    ObjectRecord valores() const;

    QLabel *archivoLabel, *claseLabel, *descripcionLabel, *sombraLabel, *tipoLabel,
        *alineacionLabel, *surtidorLabel;
    QLineEdit *archivo, *descripcion;
    QComboBox *clase, *sombra, *tipo, *alineacion, *surtidor;
    QCheckBox *animacion, *nodirlight, *storematrix, *tunnelentrance, *ocolisionable;
    // Only in the insert dialog: the borderless holder of "&Explorar" beside the file box.
    QWidget* browseHolder = nullptr;
    QPushButton* browseButton = nullptr;

private:
    Uso uso_;
};

} // namespace kestrin
