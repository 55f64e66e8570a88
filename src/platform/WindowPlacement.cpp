#include "platform/WindowPlacement.h"

#include "platform/ScrolledContent.h"
#include "platform/WindowFrame.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QList>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWindow>
#include <algorithm>

namespace {

// Set while the rule itself resizes a window, so that resize is not taken for the window's own.
constexpr char kFittingProperty[] = "windowPlacementFitting";
// The sizes the rule last gave a window: a resize to one of them, delivered later by the
// window system, is the rule's own and not the window's.
constexpr char kFittedSizeProperty[] = "windowPlacementFittedSizes";
constexpr int kFittedSizesKept = 4;

bool FittedByRule(const QWidget& w, const QSize& size)
{
    for (const QVariant& v : w.property(kFittedSizeProperty).toList())
        if (v.toSize() == size)
            return true;
    return false;
}

bool IsPlacedWindow(const QWidget* w)
{
    if (!w || !w->isWindow())
        return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

QMainWindow* VisibleMainWindow(const QWidget* except)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* main = qobject_cast<QMainWindow*>(top);
        if (main && main != except && main->isVisible())
            return main;
    }
    return nullptr;
}

QRect FrameOf(const QWidget& w)
{
    if (w.isVisible())
        return w.frameGeometry();
    const QMargins m = FrameMarginsOf(w);
    return QRect(w.pos(), w.size().grownBy(m));
}

// The room a window's client area has inside the area, its frame around it.
QSize ClientRoom(const QWidget& w, const QRect& area)
{
    const QMargins m = FrameMarginsOf(w);
    return area.size().shrunkBy(m).expandedTo(QSize(1, 1));
}

QPoint InsideArea(const QPoint& topLeft, const QSize& frame, const QRect& area)
{
    // Past the right or bottom edge first, so that the left and top edges win.
    const int x = std::max(area.left(), std::min(topLeft.x(), area.left() + area.width() - frame.width()));
    const int y = std::max(area.top(), std::min(topLeft.y(), area.top() + area.height() - frame.height()));
    return {x, y};
}

void ResizeByRule(QWidget& w, const QSize& size)
{
    // The resize events this sends are the rule's own, not the window's.
    w.setProperty(kFittingProperty, true);
    w.setMinimumSize(w.minimumSize().boundedTo(size));
    w.setMaximumSize(w.maximumSize().expandedTo(size));
    QVariantList sizes = w.property(kFittedSizeProperty).toList();
    sizes.prepend(size);
    w.setProperty(kFittedSizeProperty, sizes.mid(0, kFittedSizesKept));
    w.resize(size);
    w.setProperty(kFittingProperty, false);
}

// The window's content cannot become smaller than this.
bool ContentShrinksTo(const QWidget& w, const QSize& size)
{
    if (!w.layout() || w.minimumSize() == w.maximumSize())
        return false;
    const QSize least = w.minimumSizeHint();
    return least.isValid() && least.width() <= size.width() && least.height() <= size.height();
}

// The controls that lie wholly inside the window, wherever they sit in it; what a scroll
// area holds scrolls into view, so only the scroll area itself counts. Hidden ones count
// too: a window shows its panels as the user chooses, after it was fitted.
void AddControlsInside(const QWidget& w, const QWidget& parent, QList<QWidget*>& inside)
{
    for (QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        if (w.rect().contains(QRect(child->mapTo(&w, QPoint()), child->size())))
            inside.append(child);
        if (!qobject_cast<QAbstractScrollArea*>(child))
            AddControlsInside(w, *child, inside);
    }
}

QList<QWidget*> ControlsInside(const QWidget& w)
{
    QList<QWidget*> inside;
    AddControlsInside(w, w, inside);
    return inside;
}

// The controls that lay inside the window still do.
bool ControlsKept(const QWidget& w, const QList<QWidget*>& inside)
{
    for (const QWidget* child : inside)
        if (!w.rect().contains(QRect(child->mapTo(&w, QPoint()), child->size())))
            return false;
    return true;
}

// Shrinks a window whose controls stay inside as it shrinks: laid out, or laying them out
// itself as it resizes. Otherwise its content scrolls at the size it wanted (a layout that
// holds a container of fixed places shrinks the container, not what it holds).
void ShrinkOrScroll(QWidget& w, const QSize& wanted, const QSize& fitted, const QSize& room)
{
    if (!ContentScrollArea(w)) {
        // A layout squeezed below its least size would lay controls over each other.
        const bool laidOutFits = !w.layout() || ContentShrinksTo(w, fitted);
        const QList<QWidget*> inside = ControlsInside(w);
        ResizeByRule(w, fitted);
        if (laidOutFits && ControlsKept(w, inside))
            return;
        // Back to the wanted size, so that the controls are where they were. A window of fixed
        // places that may not fit holds its content in a scroll area from construction; this
        // is for a layout that cannot shrink enough, moved whole.
        ResizeByRule(w, wanted);
        HoldContentInScrollArea(w);
    }
    // A scroll bar takes room across: given back where the area has it, so that only one
    // direction scrolls.
    const int bar = w.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &w);
    QSize size = fitted;
    if (fitted.height() < wanted.height() && fitted.width() == wanted.width())
        size.setWidth(std::min(wanted.width() + bar, room.width()));
    if (fitted.width() < wanted.width() && fitted.height() == wanted.height())
        size.setHeight(std::min(wanted.height() + bar, room.height()));
    ResizeByRule(w, size);
}

// `resizedByItself`: the window has just set its own size (a wrapped window's content
// takes that size).
void FitWindow(QWidget& w, bool resizedByItself)
{
    // The main window keeps its scaled layout: its size factor and its own rules fit it.
    if (!IsPlacedWindow(&w) || qobject_cast<QMainWindow*>(&w) || w.isFullScreen() || w.isMaximized()
        || w.isMinimized() || w.property(kFittingProperty).toBool())
        return;
    const QRect area = AvailableAreaOf(w);
    if (area.isEmpty())
        return;
    const QSize room = ClientRoom(w, area);
    QSize size = w.size();
    if (QScrollArea* scroll = ContentScrollArea(w)) {
        if (resizedByItself)
            scroll->widget()->resize(ContentSizeFor(w, size));
        size = WindowSizeFor(w, scroll->widget()->size());
    }
    const QSize fitted = size.boundedTo(room);
    if (fitted != size)
        ShrinkOrScroll(w, size, fitted, room);
    else if (w.size() != size)
        ResizeByRule(w, size);  // a scrolling window whose content fits again
    const QRect frame = FrameOf(w);
    const QPoint at = InsideArea(frame.topLeft(), frame.size(), area);
    if (at == frame.topLeft())
        return;
    // Framed, the client's own place is given: a move of the frame is worked out from
    // margins the window system may not have brought up to date yet.
    const QWindow* handle = w.windowHandle();
    if (w.isVisible() && handle && !handle->frameMargins().isNull()) {
        const QMargins m = handle->frameMargins();
        w.setGeometry(QRect(at + QPoint(m.left(), m.top()), w.size()));
    } else {
        w.move(at);
    }
}

// Windows centred over another before they showed: centred again as they show, when the
// window system's frame round them is known.
QHash<const QWidget*, QPointer<const QWidget>>& CentredOver()
{
    static QHash<const QWidget*, QPointer<const QWidget>> owners;
    return owners;
}

void CentreOverNow(QWidget& w, const QWidget& over)
{
    const QRect target = FrameOf(over);
    const QScreen* s = QGuiApplication::screenAt(target.center());
    if (!s)
        s = QGuiApplication::primaryScreen();
    if (s)
        w.move(CentredInside(target, FrameOf(w).size(), s->availableGeometry()));
}

class PlacementFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::Show && e->type() != QEvent::Resize)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!IsPlacedWindow(w))
            return false;
        const bool resized = e->type() == QEvent::Resize && !FittedByRule(*w, w->size());
        if (e->type() == QEvent::Resize && !resized)
            return false;
        // A hidden window is fitted as it shows; only a wrapped one's content follows now.
        if (resized && !w->isVisible() && !ContentScrollArea(*w))
            return false;
        if (resized && !w->isVisible()) {
            ContentScrollArea(*w)->widget()->resize(ContentSizeFor(*w, w->size()));
            return false;
        }
        if (e->type() == QEvent::Show) {
            const QPointer<const QWidget> owner = CentredOver().take(w);
            if (owner && owner->isVisible())
                CentreOverNow(*w, *owner);
            WhenFramed(*w, [w] { FitWindow(*w, false); });
        }
        FitWindow(*w, resized);
        return false;
    }
};


void InstallPlacementFilter()
{
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new PlacementFilter(app));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallPlacementFilter)

QWidget* WindowInUse(const QWidget* except)
{
    for (QWidget* w : {QApplication::activeModalWidget(), QApplication::activeWindow()})
        if (w && w != except && w->isVisible() && IsPlacedWindow(w))
            return w;
    return VisibleMainWindow(except);
}

QScreen* ScreenOf(const QWidget& w)
{
    if (w.isVisible() || w.testAttribute(Qt::WA_Moved))
        if (QScreen* s = QGuiApplication::screenAt(FrameOf(w).center()))
            return s;
    if (const QWidget* inUse = WindowInUse(&w))
        if (QScreen* s = QGuiApplication::screenAt(FrameOf(*inUse).center()))
            return s;
    return QGuiApplication::primaryScreen();
}

QRect AvailableAreaOf(const QWidget& w)
{
    const QScreen* s = ScreenOf(w);
    return s ? s->availableGeometry() : QRect();
}

QMargins FrameMarginsOf(const QWidget& w)
{
    if (w.windowFlags() & Qt::FramelessWindowHint)
        return {};
    if (const QWindow* handle = w.windowHandle()) {
        const QMargins m = handle->frameMargins();
        if (!m.isNull())
            return m;
    }
    // Not on screen yet: the window manager has not told its frame.
    const int border = 4;
    const int titleBar = w.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &w);
    return {border, titleBar + border, border, border};
}

QPoint CentredInside(const QRect& over, const QSize& frame, const QRect& area)
{
    const QPoint centred(over.x() + (over.width() - frame.width()) / 2, over.y() + (over.height() - frame.height()) / 2);
    return InsideArea(centred, frame, area);
}

void CentreOnScreen(QWidget& w)
{
    // Where the window's own load put it does not count: it opens where the user works.
    const QWidget* inUse = WindowInUse(&w);
    const QScreen* s = inUse ? QGuiApplication::screenAt(FrameOf(*inUse).center()) : nullptr;
    if (!s)
        s = QGuiApplication::primaryScreen();
    const QRect area = s ? s->availableGeometry() : QRect();
    if (!area.isEmpty())
        w.move(CentredInside(area, FrameOf(w).size(), area));
}

void CentreOver(QWidget& w, const QWidget& over)
{
    CentreOverNow(w, over);
    if (!w.isVisible() && !CentredOver().contains(&w)) {
        const QWidget* key = &w;
        QObject::connect(&w, &QObject::destroyed, [key] { CentredOver().remove(key); });
    }
    if (!w.isVisible())
        CentredOver().insert(&w, &over);
}
