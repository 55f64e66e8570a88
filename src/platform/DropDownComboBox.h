#pragma once
// A drop-down list with an edit part that tells when its list is about to open, so the
// window can fill the list at that moment.
#include <QComboBox>

class DropDownComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override
    {
        emit dropDown();
        QComboBox::showPopup();
    }

signals:
    void dropDown();
};
