#pragma once
// The quit dialog's layout, in the look of the phone's alert: a dim over the whole screen that takes the
// pointer, and a panel with the title, the message and the two buttons, negative on the left and positive
// on the right as the phone lays them out. The program gives it to QuitDialog once (RegisterScenes).
#include "platform/services/QuitDialog.h"

class QuitDialogSetup {
public:
    static QuitDialog::Parts Create(Transform* root, const QuitDialog::Texts& texts);
};
