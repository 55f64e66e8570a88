#pragma once
// Controls carry their names as objectNames, so other windows and tests find them.
#include <QAbstractButton>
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

// Runs a handler when the widget is clicked (pressed and released over it) or double-
// clicked, for controls whose Qt class has no such signal of its own. The filter lives as
// long as the widget.
class ClickFilter : public QObject {
public:
    ClickFilter(QWidget* widget, std::function<void()> handler, QEvent::Type type = QEvent::MouseButtonRelease)
        : QObject(widget), m_handler(std::move(handler)), m_type(type)
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == m_type) {
            auto* w = static_cast<QWidget*>(watched);
            // A disabled control still passes its mouse events through the filter.
            if (w->isEnabled() && w->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
                m_handler();
        }
        return false;
    }

private:
    std::function<void()> m_handler;
    QEvent::Type m_type;
};

inline void OnClick(QWidget* widget, std::function<void()> handler)
{
    widget->installEventFilter(new ClickFilter(widget, std::move(handler)));
}

inline void OnDoubleClick(QWidget* widget, std::function<void()> handler)
{
    widget->installEventFilter(new ClickFilter(widget, std::move(handler), QEvent::MouseButtonDblClick));
}

// Selects an option button or check box from code; its click handler runs when the
// choice changes, as a user's click would.
inline void SelectOption(QAbstractButton* button, const std::function<void()>& handler)
{
    if (button->isChecked())
        return;
    button->setChecked(true);
    handler();
}
