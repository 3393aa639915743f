// Replaced as this folder's classes arrive.
