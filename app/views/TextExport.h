#pragma once
// The text export of the table and group reports: Windows-1251, every value
// followed by ";", lines ending in CR LF. A value holding ";", a double quote,
// CR or LF is quoted with its quotes doubled, so that it stays one field.

#include <QString>
#include <string>

class TextExport {
public:
    // Gathers the text for the file with that Qt name.
    explicit TextExport(const QString& fileName);

    // A Windows-1251 value and its ";".
    void field(const std::string& narrow);
    void field(const QString& text);
    // Text without a separator.
    void text(const std::string& narrow);
    void endLine();
    // Puts the text in place of the file at once (a failed write leaves the
    // file as it was); false when it could not be written.
    bool finish();

private:
    void write(const std::string& bytes);

    QString fileName_;
    std::string text_;
};
