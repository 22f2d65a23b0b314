// Gives every subsystem library at least one source, so a folder that holds only headers still
// links.
