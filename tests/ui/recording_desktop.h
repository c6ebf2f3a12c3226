#pragma once
// A desktop for window tests: records every message box, dialog and opened address, and answers
// dialogs from queues the test fills (an empty queue answers "cancelled").

#include "ui/desktop.h"

#include <deque>
#include <vector>

namespace tessvane::test {

struct DialogCall {
    QString kind; // "open_files", "open_file", "directory", "save_file", "colour"
    QString title;
    QString start; // starting directory or path; the initial colour's name for "colour"
    QString filter;
};

class RecordingDesktop final : public ui::Desktop {
public:
    struct Record {
        std::vector<std::pair<QString, QString>> messages; // title, text
        std::vector<DialogCall> dialogs;
        std::vector<QUrl> opened;
        std::vector<std::optional<double>> launcher;            // every launcher progress call
        std::vector<std::pair<QString, QString>> notifications; // summary, body
        std::deque<QStringList> file_answers;
        std::deque<QString> path_answers; // folder, single-file and save dialogs
        std::deque<QColor> colour_answers;
        bool open_succeeds = true;
    };

    // The record outlives the desktop, which the window owns.
    explicit RecordingDesktop(Record& record) : record_(record) {}

    void information(QWidget*, const QString& title, const QString& text) override {
        record_.messages.emplace_back(title, text);
    }
    QStringList open_files(QWidget*, const QString& title, const QString& directory,
                           const QString& filter) override {
        record_.dialogs.push_back({QStringLiteral("open_files"), title, directory, filter});
        return take(record_.file_answers);
    }
    QString open_file(QWidget*, const QString& title, const QString& directory,
                      const QString& filter) override {
        record_.dialogs.push_back({QStringLiteral("open_file"), title, directory, filter});
        return take(record_.path_answers);
    }
    QString existing_directory(QWidget*, const QString& title, const QString& directory) override {
        record_.dialogs.push_back({QStringLiteral("directory"), title, directory, {}});
        return take(record_.path_answers);
    }
    QString save_file(QWidget*, const QString& title, const QString& path,
                      const QString& filter) override {
        record_.dialogs.push_back({QStringLiteral("save_file"), title, path, filter});
        return take(record_.path_answers);
    }
    std::optional<QColor> colour(QWidget*, const QColor& initial, const QString& title) override {
        record_.dialogs.push_back({QStringLiteral("colour"), title, initial.name(), {}});
        if (record_.colour_answers.empty()) {
            return std::nullopt;
        }
        return take(record_.colour_answers);
    }
    bool open_url(const QUrl& url) override {
        record_.opened.push_back(url);
        return record_.open_succeeds;
    }

    void launcher_progress(std::optional<double> fraction) override {
        record_.launcher.push_back(fraction);
    }
    void notify(const QString& summary, const QString& body) override {
        record_.notifications.emplace_back(summary, body);
    }

private:
    template <typename T> static T take(std::deque<T>& queue) {
        if (queue.empty()) {
            return T{};
        }
        T value = queue.front();
        queue.pop_front();
        return value;
    }

    Record& record_;
};

} // namespace tessvane::test
