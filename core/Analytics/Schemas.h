#pragma once

// The record bases in one include, for the many callers that make records.
#include "core/Analytics/AnalyticParameterTypes.h"
#include "core/Analytics/BaseSchema.h"
#include "core/Analytics/ClosedSchema.h"
#include "core/Analytics/OpenSchema.h"
