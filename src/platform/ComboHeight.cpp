#include "platform/ComboHeight.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>

namespace {

class HeightForFontFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FontChange || m_passing)
            return false;
        // The box takes the change first, so that its size hint is the new font's.
        m_passing = true;
        QCoreApplication::sendEvent(watched, event);
        m_passing = false;
        auto* box = static_cast<QComboBox*>(watched);
        box->resize(box->width(), box->sizeHint().height());
        return true;
    }

private:
    bool m_passing = false;
};

} // namespace

void KeepHeightForFont(QComboBox* box)
{
    box->installEventFilter(new HeightForFontFilter(box));
    box->resize(box->width(), box->sizeHint().height());
}
