// Prints the MIME type Qt gives each argument: a file's by name and content,
// or, for an argument that names no file, the type that name resolves to.
// A process of its own, as QMimeDatabase reads the database once per process.
#include <cstdio>

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeDatabase>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QMimeDatabase db;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const QMimeType type = QFileInfo::exists(arg) ? db.mimeTypeForFile(arg) : db.mimeTypeForName(arg);
        std::printf("%s\n", qPrintable(type.name()));
    }
    return 0;
}
