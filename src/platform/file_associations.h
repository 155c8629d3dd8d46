#pragma once

#include <QString>

/// A kind of file that the desktop can hand to the program.
struct TFileKind {
    /// With its dot.
    QString Extension;
    QString MimeType;
    QString Description;
};

// These write the user's own desktop entries and MIME lists, and throw EFileError.

/// Makes the running executable the user's program for the kind.
void AssociateFileKind(const TFileKind& kind);
/// Gives the kind up, and leaves another program's claim on it alone.
void DissociateFileKind(const TFileKind& kind);
/// Removes every desktop entry and MIME description that `AssociateFileKind` wrote.
void RemoveFileAssociations();

/// The desktop entry that the user has chosen for the kind; empty when there is none.
QString AssociatedProgram(const TFileKind& kind);
