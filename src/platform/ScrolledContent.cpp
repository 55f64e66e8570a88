#include "platform/ScrolledContent.h"
#include "platform/WindowPlacement.h"

#include <QLayout>
#include <QMenuBar>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace {

constexpr char kScrollAreaName[] = "windowContentScrollArea";
constexpr char kContentName[] = "windowContent";

// The window's own size is what the window asks of its layout: its content's, uncapped (a
// plain scroll area asks for a fraction of the screen), so a window that takes its layout's
// size takes the size it had without the scroll area.
class ContentScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override
    {
        const QWidget* content = widget();
        if (!content)
            return QScrollArea::sizeHint();
        const QSize hint = content->sizeHint();
        return hint.isValid() ? hint : content->size();
    }
};

QWidget* MenuBarOf(const QWidget& window)
{
    if (const QLayout* own = window.layout(); own && own->menuBar())
        return own->menuBar();
    return window.findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
}

// The height the window's layout gives its menu bar at the window's width (as QLayout
// works it out), shown or not yet.
int MenuBarHeight(const QWidget& window, int width)
{
    const QWidget* bar = MenuBarOf(window);
    if (!bar || bar->isHidden())
        return 0;
    const int height = bar->heightForWidth(std::max(width, bar->minimumWidth()));
    return height >= 0 ? height : bar->sizeHint().height();
}

} // namespace

QScrollArea* HoldContentInScrollArea(QWidget& window)
{
    if (QScrollArea* existing = ContentScrollArea(window))
        return existing;
    QWidget* menuBar = nullptr;
    QList<QWidget*> children;   // bottom first, as the window stacks them
    for (QObject* child : window.children()) {
        auto* cw = qobject_cast<QWidget*>(child);
        if (!cw || cw->isWindow())
            continue;
        if (!menuBar && qobject_cast<QMenuBar*>(cw))
            menuBar = cw;
        else
            children.append(cw);
    }
    auto* content = new QWidget;
    content->setObjectName(kContentName);
    // A menu bar placed as a plain child took the top of the window: what stood below it
    // keeps its place below the laid-out menu bar (what reached over it starts at the top).
    int rise = 0;
    if (QLayout* own = window.layout()) {
        if (own->menuBar()) {
            menuBar = own->menuBar();
            own->setMenuBar(nullptr);
        }
        // Its minimum grows the content, which then scrolls, where the window would have grown.
        own->setSizeConstraint(QLayout::SetMinimumSize);
        content->setLayout(own);   // takes the layout's widgets along
    } else if (menuBar) {
        rise = MenuBarHeight(window, window.width());
    }
    for (QWidget* cw : std::as_const(children)) {
        QRect at = cw->geometry();
        at.moveTop(std::max(at.top() - rise, std::min(at.top(), 0)));
        const bool hidden = cw->isHidden();
        if (cw->parentWidget() != content)
            cw->setParent(content);   // raises it: in the window's order, so the order is kept
        cw->setGeometry(at);
        cw->setVisible(!hidden);
    }
    auto* scroll = new ContentScroll(&window);
    scroll->setObjectName(kScrollAreaName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(false);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->setMenuBar(menuBar);
    layout->addWidget(scroll);
    content->resize(ContentSizeFor(window, window.size()));
    // At the content's size from the start, so that a window shown before its layout has
    // run shows no scroll bars its content does not need.
    scroll->resize(content->size());
    scroll->setWidget(content);
    scroll->show();   // a window already shown shows it at once
    return scroll;
}

QScrollArea* ContentScrollArea(const QWidget& window)
{
    return window.findChild<QScrollArea*>(kScrollAreaName, Qt::FindDirectChildrenOnly);
}

QWidget& ContentOf(QWidget& window)
{
    const QScrollArea* scroll = ContentScrollArea(window);
    return scroll && scroll->widget() ? *scroll->widget() : window;
}

void CentreInContent(QWidget& window, QWidget& frame)
{
    const QWidget& area = ContentOf(window);
    frame.move((area.width() - frame.width()) / 2, (area.height() - frame.height()) / 2);
}

QSize ContentSizeFor(const QWidget& window, const QSize& windowSize)
{
    return windowSize.shrunkBy({0, MenuBarHeight(window, windowSize.width()), 0, 0}).expandedTo(QSize(1, 1));
}

QSize WindowSizeFor(const QWidget& window, const QSize& contentSize)
{
    return contentSize.grownBy({0, MenuBarHeight(window, contentSize.width()), 0, 0});
}
