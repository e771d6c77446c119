// The user's input, passed to the host as the control's events.
#include "orvix/sfCanvas.h"

#include <QCursor>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>

namespace orvix {
namespace {

// The effects are bits: 3 allows both copy and move.
constexpr qint32 kEffectNone = 0, kEffectCopy = 1, kEffectMove = 2;
// The state passed as the last argument of OLEDragOver.
constexpr short kEnter = 0, kLeave = 1, kOver = 2;

// Buttons other than left, right and middle give 0.
short buttonCode(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

// Every held button sets its bit: left and right together give 3.
short buttonsCode(Qt::MouseButtons b) {
    return short((b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) |
                 (b & Qt::MiddleButton ? 4 : 0));
}

// Shift and Control together give 3; Control and Alt give 6.
short shiftCode(Qt::KeyboardModifiers m) {
    return short((m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
                 (m & Qt::AltModifier ? 4 : 0));
}

// Key codes as the host's key constants number them.
short keyCode(int key) {
    // Qt numbers letters and digits by their uppercase ASCII codes, so both "a" and "A" give 65.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return short(key);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return short(key);
    // F1 gives 112 and F12 gives 123.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return short(112 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    // Shift+Tab also gives 9; the Shift state reaches the host through the shift code.
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        // Any other key below 256 passes through unchanged; every larger Qt code gives 0.
        return key > 0 && key < 256 ? short(key) : 0;
    }
}

// Link and every other action give no effect.
qint32 effectOf(Qt::DropAction a) {
    switch (a) {
    case Qt::CopyAction:
        return kEffectCopy;
    case Qt::MoveAction:
        return kEffectMove;
    default:
        return kEffectNone;
    }
}

// Bits other than copy and move are ignored, and 0 allows no action at all.
Qt::DropActions actionsOf(qint32 effects) {
    Qt::DropActions a;
    if (effects & kEffectCopy) a |= Qt::CopyAction;
    if (effects & kEffectMove) a |= Qt::MoveAction;
    return a;
}

// Formats without a code give 0.
short formatCode(const QString& mime) {
    if (mime == QLatin1String("text/plain")) return 1;
    if (mime.startsWith(QLatin1String("image/"))) return 2;
    if (mime == QLatin1String("text/uri-list")) return 15;
    return 0;
}

// Drag data the host fills on demand: asking for a format it has not given yet raises
// OLESetData first.
class OnDemandMimeData : public QMimeData {
public:
    explicit OnDemandMimeData(sfCanvas* canvas) : canvas_(canvas) {}

protected:
    QVariant retrieveData(const QString& mime, QMetaType type) const override {
        // The host is asked only for a format not yet set, only while the canvas exists, and never
        // while an OLESetData is already running, which would recurse if a handler read the data
        // back.
        if (!QMimeData::hasFormat(mime) && canvas_ && !asking_) {
            asking_ = true;
            // The const_cast lets the host set data on this object from inside a const lookup.
            emit canvas_->OLESetData(const_cast<OnDemandMimeData*>(this), formatCode(mime));
            asking_ = false;
        }
        // If the host set nothing, the lookup gives what QMimeData holds for that format, an empty
        // result when it has none.
        return QMimeData::retrieveData(mime, type);
    }

private:
    QPointer<sfCanvas> canvas_;
    mutable bool asking_ = false;
};

} // namespace

void sfCanvas::mousePressEvent(QMouseEvent* event) {
    const short button = buttonCode(event->button());
    const short shift = shiftCode(event->modifiers());
    // A right press with Control and Alt but without Shift opens the About dialog and does not
    // reach the host.
    if (button == 2 && shift == 6) {
        About();
        return;
    }
    // Positions are in widget coordinates.
    emit MouseDown(button, shift, float(event->position().x()), float(event->position().y()));
}

void sfCanvas::mouseReleaseEvent(QMouseEvent* event) {
    const short button = buttonCode(event->button());
    emit MouseUp(button, shiftCode(event->modifiers()), float(event->position().x()),
                 float(event->position().y()));
    // The release that ends a double click is not another click.
    if (button == 1 && rect().contains(event->position().toPoint()) && !doubleClicked_)
        emit Click();
    // Clearing the flag on every left release lets the next single click count again.
    if (button == 1) doubleClicked_ = false;
    // In full screen every mouse event belongs to the control.
    if (!isWindowed_ && device_) grabMouse();
}

void sfCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    // Only a left double click raises DblClick and marks the coming release.
    if (event->button() != Qt::LeftButton) return;
    doubleClicked_ = true;
    emit DblClick();
}

void sfCanvas::mouseMoveEvent(QMouseEvent* event) {
    emit MouseMove(buttonsCode(event->buttons()), shiftCode(event->modifiers()),
                   float(event->position().x()), float(event->position().y()));
}

void sfCanvas::keyPressEvent(QKeyEvent* event) {
    emit KeyDown(keyCode(event->key()), shiftCode(event->modifiers()));
    const QString text = event->text();
    // KeyPress follows KeyDown only when the key typed a character; its first character goes on
    // only below 256, so "a" gives 97.
    if (!text.isEmpty() && text.at(0).unicode() < 256) emit KeyPress(short(text.at(0).unicode()));
}

void sfCanvas::keyReleaseEvent(QKeyEvent* event) {
    emit KeyUp(keyCode(event->key()), shiftCode(event->modifiers()));
}

void sfCanvas::OLEDrag() {
    // The drag and its data are parented to the canvas; exec blocks until the drop or cancel.
    auto* drag = new QDrag(this);
    auto* data = new OnDemandMimeData(this);
    drag->setMimeData(data);
    qint32 allowed = kEffectCopy | kEffectMove;
    // The host may narrow the allowed effects through the pointer before the drag starts; 0 leaves
    // it no allowed action.
    emit OLEStartDrag(data, &allowed);
    // Each change of the proposed action during the drag is reported to the host.
    connect(drag, &QDrag::actionChanged, this, [this](Qt::DropAction action) {
        bool defaultCursors = true;
        emit OLEGiveFeedback(effectOf(action), &defaultCursors);
    });
    const Qt::DropAction result = drag->exec(actionsOf(allowed));
    // A cancelled drag gives IgnoreAction, which reaches the host as no effect.
    emit OLECompleteDrag(effectOf(result));
}

void sfCanvas::dragEnterEvent(QDragEnterEvent* event) {
    // The effect goes in as Qt's proposal and comes back as the host's answer.
    qint32 effect = effectOf(event->proposedAction());
    emit OLEDragOver(event->mimeData(), &effect, buttonsCode(event->buttons()),
                     shiftCode(event->modifiers()), float(event->position().x()),
                     float(event->position().y()), kEnter);
    // An answer of no effect refuses the drag, so the drop does not land here.
    if (effect == kEffectNone) return event->ignore();
    // The move bit wins: an answer of 3 gives a move.
    event->setDropAction(effect & kEffectMove ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}

void sfCanvas::dragMoveEvent(QDragMoveEvent* event) {
    qint32 effect = effectOf(event->proposedAction());
    emit OLEDragOver(event->mimeData(), &effect, buttonsCode(event->buttons()),
                     shiftCode(event->modifiers()), float(event->position().x()),
                     float(event->position().y()), kOver);
    if (effect == kEffectNone) return event->ignore();
    event->setDropAction(effect & kEffectMove ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}

void sfCanvas::dragLeaveEvent(QDragLeaveEvent* event) {
    qint32 effect = kEffectNone;
    // A leave event carries no position, so the cursor's place is mapped into the widget instead.
    const QPointF at = mapFromGlobal(QCursor::pos());
    // There is no data and no button or key state on leaving.
    emit OLEDragOver(nullptr, &effect, 0, 0, float(at.x()), float(at.y()), kLeave);
    event->accept();
}

void sfCanvas::dropEvent(QDropEvent* event) {
    qint32 effect = effectOf(event->proposedAction());
    emit OLEDragDrop(event->mimeData(), &effect, buttonsCode(event->buttons()),
                     shiftCode(event->modifiers()), float(event->position().x()),
                     float(event->position().y()));
    // The host's answer picks the action reported back to the source, move whenever its move bit
    // is set.
    event->setDropAction(effect & kEffectMove ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}

} // namespace orvix
