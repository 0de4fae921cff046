/*
 * Hides the window a fixed delay after its first frame, through a handle that yields null once it
 * is gone.
 */
#include "UI/Windows/WaitingEnemyWindow.h"

#include "TimerInvoker.h"
#include "platform/handle.h"

namespace UI::Windows {

void WaitingEnemyWindow::OnFirstFrame() {
    UIWindow::OnFirstFrame();
    platform::Handle<WaitingEnemyWindow> self(this);
    TimerInvoker::Delay(WindowLifeTime, [self] {
        if (WaitingEnemyWindow* window = self.Get())
            window->Hide();
    });
}

}  // namespace UI::Windows
