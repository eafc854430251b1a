#pragma once
// What the PE reader tells of a client executable that is a Windows PE image, as far as the
// stamp is concerned: whether a signature covers it and what becomes of the CheckSum.

enum TPeChecksumState {
    pcNone,      // the CheckSum field holds 0: no checksum is set
    pcValid,     // it holds the file's checksum
    pcStale,     // it holds another value
    pcUnreadable // the file could not be read through to tell
};

struct TPeFacts {
    bool Signed = false; // the certificate table's directory entry is not empty
    TPeChecksumState Checksum = pcNone;
    // A stamp field overlaps the headers (up to SizeOfHeaders or the end of the section table,
    // whichever lies further), or the certificate table.
    bool StampInHeaders = false;
    bool StampInCertificateTable = false;

    friend bool operator==(const TPeFacts&, const TPeFacts&) = default;
};
