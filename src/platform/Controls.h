#pragma once
// Controls carry their names as objectNames, so other windows and tests find them.
#include <QEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>
#include <functional>
#include <type_traits>

// Names a new control (widget, action or timer) and, for a widget, adds it to the
// layout when one is given.
template <class W>
W* Named(W* control, const char* name, QLayout* layout = nullptr)
{
    control->setObjectName(name);
    if constexpr (std::is_base_of_v<QWidget, W>) {
        if (layout)
            layout->addWidget(control);
    }
    return control;
}

// Runs a handler when the widget is clicked (pressed and released over it), for controls
// whose Qt class has no click signal of its own. The filter lives as long as the widget.
class ClickFilter : public QObject {
public:
    ClickFilter(QWidget* widget, std::function<void()> handler) : QObject(widget), m_handler(std::move(handler)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
                m_handler();
        }
        return false;
    }

private:
    std::function<void()> m_handler;
};

inline void OnClick(QWidget* widget, std::function<void()> handler)
{
    widget->installEventFilter(new ClickFilter(widget, std::move(handler)));
}
