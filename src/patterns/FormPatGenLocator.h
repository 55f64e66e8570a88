#pragma once
// The screen choice: a red window the user drags onto the display where the PC test
// patterns shall appear. A click opens the pattern window there; Esc toggles it.
#include <QWidget>

#include "patterns/FormPatGenPicture.h"
#include "ui_FormPatGenLocator.h"

class QTimer;

inline bool gbooFormPatGenLocatorIsOpen = false;

class FormPatGenLocator : public PatGenWindow, public Ui::FormPatGenLocator {
    Q_OBJECT
public:
    explicit FormPatGenLocator(QWidget* parent = nullptr);   // shown through Show only
    ~FormPatGenLocator() override;
    // Loads the window when needed and shows it. A new window centres on its owner and stays
    // in front of it, holding the owner's input, until the pattern window opens (Answered).
    static FormPatGenLocator& Show(QWidget* owner = nullptr);
    static FormPatGenLocator* Instance();
    static void Unload();

    QTimer* TimerWaitThenInitializeMainPicture;   // 50 ms, never started
    void Form_Load();
    void Form_Unload();
    void FormHasBeenClicked();
    void TimerWaitThenInitializeMainPicture_Timer();
    // The screen is chosen: the owner takes input again.
    void Answered();

protected:
    void UnloadOnClose() override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};
