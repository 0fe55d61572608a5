/*
 * Collects each command's record into one table, built on first use, and finds a command's record
 * by a linear search of that table.
 */
#include "Commands.h"

const std::vector<CommandRecord>& CommandRecords()
{
    static const std::vector<CommandRecord> records = {ListRecord(), StatusRecord(), UpdateRecord(), RestoreRecord(),
                                                       GamesRecord()};
    return records;
}

const CommandRecord* RecordOf(Command command)
{
    for (const CommandRecord& record : CommandRecords())
        if (record.command == command) return &record;
    return nullptr;
}
