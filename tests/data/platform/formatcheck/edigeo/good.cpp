// Laid out as the format file says.
int Good() { return 1; }
