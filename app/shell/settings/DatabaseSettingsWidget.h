#pragma once
// A database connection as the operator edits it: type, server, port (shown
// for CORBA only), user and password, with a test of the connection. The
// settings dialog's database page and the replication form's target.

#include <QWidget>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class DatabaseSettingsWidget : public QWidget {
    Q_OBJECT
public:
    explicit DatabaseSettingsWidget(QWidget* parent = nullptr);

    // 0 direct, 1 SOAP, 2 CORBA; -1 when the box has no selection.
    int connectionType() const;
    void setConnectionType(int type);
    // Texts in Windows-1251.
    std::string server() const;
    void setServer(const std::string& server);
    int port() const;
    void setPort(int port);
    std::string user() const;
    void setUser(const std::string& user);
    std::string password() const;
    void setPassword(const std::string& password);

public slots:
    // Tries the connection on the page and says whether it stands.
    void testConnection();
    // The port belongs to CORBA alone.
    void connectionTypeChanged(int index);

private:
    QComboBox* type_;
    QLineEdit* server_;
    QLabel* portLabel_;
    QSpinBox* port_;
    QLineEdit* user_;
    QLineEdit* password_;
};
