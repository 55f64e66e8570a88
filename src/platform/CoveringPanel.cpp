/*
 * A filter object owned by the panel disables the window's direct children that the panel overlaps
 * and re-enables them once uncovered. It recomputes the covered set on the panel's show, hide,
 * move and resize and on the window's resize. It remembers only widgets it disabled itself,
 * through guarded pointers, so deleted ones drop out.
 */
#include "platform/CoveringPanel.h"

#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace {

// Another panel of the window is never one of the controls a panel covers.
constexpr const char* kPanelProperty = "coveringPanel";

class CoveringPanel : public QObject {
public:
    explicit CoveringPanel(QWidget* panel) : QObject(panel), m_panel(panel)
    {
        panel->setProperty(kPanelProperty, true);
        panel->installEventFilter(this);
        if (QWidget* window = panel->parentWidget())
            window->installEventFilter(this);   // its controls move when it is resized
        Update();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            // For the window only a resize matters; its other events do not change what lies under
            // the panel.
            if (watched == m_panel || event->type() == QEvent::Resize)
                Update();
            break;
        default: break;
        }
        return false;
    }

private:
    void Update()
    {
        QWidget* window = m_panel->parentWidget();
        QList<QWidget*> covered;
        // A hidden panel covers nothing, so every widget it disabled is released below.
        if (window && !m_panel->isHidden()) {
            for (QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (w != m_panel && !w->isWindow() && !w->property(kPanelProperty).toBool()
                    && w->geometry().intersects(m_panel->geometry()))
                    covered << w;
        }
        // Walks backwards so removeAt does not shift entries still to be visited.
        for (qsizetype i = m_disabled.size() - 1; i >= 0; --i) {
            QWidget* w = m_disabled[i];
            if (!w || !covered.contains(w)) {
                if (w)
                    w->setEnabled(true);
                m_disabled.removeAt(i);
            }
        }
        for (QWidget* w : covered) {
            // One the window disabled itself stays the window's.
            if (w->testAttribute(Qt::WA_ForceDisabled) || m_disabled.contains(w))
                continue;
            w->setEnabled(false);
            m_disabled << w;
        }
    }

    QWidget* m_panel;
    QList<QPointer<QWidget>> m_disabled;   // covered and disabled here
};

} // namespace

void DisableWhatThePanelCovers(QWidget* panel) { new CoveringPanel(panel); }
