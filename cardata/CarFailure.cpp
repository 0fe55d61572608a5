/*
 * Turns any exception into a CarFailure, and sorts I/O codes into the refusals that decisions go
 * by.
 */
#include "CarFailure.h"

CarFailure FailureOf(const std::exception& error)
{
    if (const auto* carData = dynamic_cast<const CarDataError*>(&error)) return carData->Failure();
    return {0, FailureText(error)};
}

bool IsAccessDenied(int code) { return code == IoCode::AccessDenied; }

bool IsRefusedChange(int code) { return code == IoCode::AccessDenied || code == IoCode::WriteProtect; }
