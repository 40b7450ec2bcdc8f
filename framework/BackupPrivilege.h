#pragma once

// Enables the backup privilege in this process's token, where the token
// holds it (an elevated administrator's or a backup operator's), so that
// listings open every folder as a backup would, whatever its permissions:
// the walk then sees what the volume's file table sees, and both count the
// same. Process-wide and for good. For a user without the privilege it
// changes nothing and returns false.
bool EnableBackupPrivilege();
