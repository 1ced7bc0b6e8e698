// The features layer's anchor: keeps the library non-empty before its first component lands.
