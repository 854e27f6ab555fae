#pragma once
// The text export of the table and group reports: Windows-1251, every value
// followed by ";", lines ending in CR LF. A value holding ";", a double quote,
// CR or LF is quoted with its quotes doubled, so that it stays one field.

#include <QFile>
#include <QString>
#include <string>

class TextExport {
public:
    // Opens (creates or truncates) the file by its Qt name.
    explicit TextExport(const QString& fileName);

    bool isOpen() const { return file_.isOpen(); }
    // A Windows-1251 value and its ";".
    void field(const std::string& narrow);
    void field(const QString& text);
    // Text without a separator.
    void text(const std::string& narrow);
    void endLine();
    // Closes the file; false when anything could not be written.
    bool finish();

private:
    void write(const std::string& bytes);

    QFile file_;
    bool failed_ = false;
};
