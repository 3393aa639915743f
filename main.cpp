#include "seams.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    try {
        QLabel stand("Lumora");
        stand.show();
        return app.exec();
    } catch (const ProgramEnd& end) {
        return end.code;
    }
}
