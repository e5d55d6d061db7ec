#pragma once

#include "ConversionTask.h"

#include <QString>

// The list a batch converts and the options it converts with, read at the
// moment they are needed: a row when its task starts, so options changed
// for a later task while the batch runs are used.
class BatchTasks
{
public:
    virtual ~BatchTasks() = default;

    virtual int TaskCount() = 0;
    virtual ConversionTask ReadTask(int row) = 0;
    // A task whose row is still being filled (its file still probed) waits;
    // the batch is told with ConversionBatch::TasksReady when more are.
    virtual bool TaskReady(int row)
    {
        Q_UNUSED(row);
        return true;
    }
    // The task's times are known (its file probed). Unless a front end says
    // otherwise, a task is ready when they are; one may be ready before,
    // when nothing its conversion is given comes from them, and its times
    // then count towards the progress once known.
    virtual bool TaskMeasured(int row) { return TaskReady(row); }
    virtual QString OutputDirectory() = 0;
    virtual QString OutputExt() = 0; // the loaded profile's type with its dot
    virtual bool Overwrite() = 0;
};
