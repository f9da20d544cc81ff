// Inside the layer: the set-up shared by the program's main and the tests.
#pragma once

class QApplication;

// French texts for Qt's own buttons and dialogs, the program's module, and
// an application that ends with its main window only (TApplication::Run).
void SetUpPlatform(QApplication& app);
