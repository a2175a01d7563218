// The preview of a copy run.
#include "Unit1.h"

namespace sortena {

void TMainWnd::MmiRunPreviewClick() {}

}  // namespace sortena
