// Prints the MIME type that Qt's MIME database gives a file name by its extension, or that
// type's comment, as a program started with the caller's XDG folders sees them.
// Usage: kn_mime_lookup <file name> [comment]
#include <QCoreApplication>
#include <QMimeDatabase>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 2)
        return 2;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromLocal8Bit(argv[1]),
                                                           QMimeDatabase::MatchExtension);
    const QString shown = argc > 2 ? type.comment() : type.name();
    std::printf("%s\n", shown.toUtf8().constData());
    return 0;
}
