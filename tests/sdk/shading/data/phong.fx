// shader code
