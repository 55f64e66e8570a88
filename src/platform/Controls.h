#pragma once
// Controls carry their names as objectNames, so other windows and tests find them.
#include <QLayout>
#include <QObject>
#include <QWidget>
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
