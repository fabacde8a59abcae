#include <string>
#include <vector>

#include <QApplication>

#include "app/QuarnApp.h"

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    // Each argument is one path, as the shell split it; Qt has taken its own options out.
    const std::vector<std::string> args(argv + 1, argv + argc);
    quarn::CQuarnApp app;
    if (!app.InitInstance(args))
        return 1;
    return app.Run();
}
