// A thermal program file: any bytes read field by field as the program does, loaded into
// the editor's list (in insert mode or not) and every line's seconds counted.
#include "support/FuzzHead.h"
#include "support/FuzzHeaterWindow.h"

#include "factory/FormCalHeaterControl.h"

#include <QListWidget>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    fuzz::StartCase(false);
    FormCalHeaterControl* w = &fuzz::HeaterWindow();
    w->ListThermalTestControl->clear();
    w->booInsertNextCmd = in.flag();
    const QStringList lines = FormCalHeaterControl::ReadThermalTestProgramFields(in.rest());
    for (const QString& line : lines) {
        w->AddItemToListThermalTestControl(line);
        FormCalHeaterControl::TellMeSecondsInThisWaitString(line);
    }
    w->booInsertNextCmd = false;
    fuzz::EndCase();
    return 0;
}
